#pragma once
// The 8-bit code page of narrow text fields (Windows-1251), its tables read from glibc's iconv.

#include <QByteArray>
#include <QString>

namespace AnsiCodec {
// A character the code page cannot hold becomes '?'.
QByteArray encode(const QString& text);
QString decode(const QByteArray& bytes);
} // namespace AnsiCodec
