/*
 * Converts the message to UTF-8 once, so what() only returns a pointer.
 */
#include "Exception.h"

Exception::Exception(QString message)
    : m_message(std::move(message)), m_utf8(m_message.toUtf8()),
      m_raiseAddress(__builtin_return_address(0))
{}
