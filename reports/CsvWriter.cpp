#include "CsvWriter.h"

#include "ReportFile.h"

#include <QRegularExpression>

namespace {

// A spreadsheet program takes a cell that begins with one of these for a formula and runs it.
bool startsLikeAFormula(const QString& text)
{
    static const QString starts = QStringLiteral("=+-@\t\r");
    return !text.isEmpty() && starts.contains(text.front());
}

bool isNumber(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^[-+]?[0-9]+([.,][0-9]+)?$"));
    return number.match(text).hasMatch();
}

// A cell that a spreadsheet would run as a formula gets a leading apostrophe, the usual guard;
// a number, a negative one too, stays a number.
QString guarded(const QString& text)
{
    if (startsLikeAFormula(text) && !isNumber(text))
        return QLatin1Char('\'') + text;
    return text;
}

// A field with the separator, a quote or a line break is quoted, its quotes doubled.
QString field(const QString& cell)
{
    const QString text = guarded(cell);
    if (!text.contains(QLatin1Char(';')) && !text.contains(QLatin1Char('"'))
        && !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString line(const QStringList& cells)
{
    QStringList fields;
    for (const QString& cell : cells)
        fields << field(cell);
    return fields.join(QLatin1Char(';')) + QStringLiteral("\r\n");
}

} // namespace

namespace CsvWriter {

QByteArray toCsv(const ReportTable& table)
{
    QString text = line(table.columns);
    for (const ReportRow& row : table.rows)
        text += line(row.cells);
    text += line(table.totals.cells);
    return QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
}

void write(const ReportTable& table, const QString& path)
{
    ReportFile::write(path, toCsv(table));
}

} // namespace CsvWriter
