#pragma once
// A failure of a report: no such teacher, a file that cannot be written, a sum out of range.

#include "Exception.h"

class EReportError : public Exception {
public:
    using Exception::Exception;
    QString className() const override { return QStringLiteral("EReportError"); }
};
