#include "CsvWriter.h"

#include "ReportFile.h"

namespace {

// A field with the separator, a quote or a line break is quoted, its quotes doubled.
QString field(const QString& text)
{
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
