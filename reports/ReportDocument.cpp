#include "ReportDocument.h"

#include "ReportFile.h"

#include <QBuffer>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

namespace {

// DejaVu Sans carries Cyrillic and is installed with the program's packages.
const char* const kFontFamily = "DejaVu Sans";
constexpr int kFontPointSize = 9;
constexpr double kMarginMm = 15;

QString rowHtml(const ReportTable& table, const ReportRow& row, bool totals)
{
    QString html = QStringLiteral("<tr");
    if (row.marked)
        html += QStringLiteral(" style=\"color:#b00000\"");
    html += QLatin1Char('>');
    for (qsizetype column = 0; column < row.cells.size(); ++column) {
        const QString text = totals ? QStringLiteral("<b>%1</b>") : QStringLiteral("%1");
        const bool right = size_t(column) < table.numeric.size() && table.numeric[size_t(column)];
        html += QStringLiteral("<td%1>%2</td>")
                    .arg(right ? QStringLiteral(" align=\"right\"") : QString(),
                         text.arg(row.cells[column].toHtmlEscaped()));
    }
    return html + QStringLiteral("</tr>");
}

QString html(const ReportTable& table)
{
    QString html = QStringLiteral("<h2>%1</h2>").arg(table.title.toHtmlEscaped());
    for (const QString& heading : table.headings)
        html += QStringLiteral("<p>%1</p>").arg(heading.toHtmlEscaped());
    html += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" width=\"100%\"><thead><tr>");
    for (qsizetype column = 0; column < table.columns.size(); ++column)
        html += QStringLiteral("<th%1>%2</th>")
                    .arg(column == table.nameColumn ? QStringLiteral(" width=\"40%\"") : QString(),
                         table.columns[column].toHtmlEscaped());
    html += QStringLiteral("</tr></thead>");
    for (const ReportRow& row : table.rows)
        html += rowHtml(table, row, false);
    html += rowHtml(table, table.totals, true);
    return html + QStringLiteral("</table>");
}

} // namespace

namespace ReportDocument {

std::unique_ptr<QTextDocument> make(const ReportTable& table)
{
    auto document = std::make_unique<QTextDocument>();
    QFont font(QString::fromLatin1(kFontFamily));
    font.setPointSize(kFontPointSize);
    document->setDefaultFont(font);
    document->setHtml(html(table));
    return document;
}

void print(const ReportTable& table, QPagedPaintDevice& device)
{
    make(table)->print(&device);
}

QByteArray toPdf(const ReportTable& table)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setTitle(table.title);
        writer.setCreator(QStringLiteral("Tarvelo"));
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                                         QPageLayout::Millimeter));
        print(table, writer);
    }
    return buffer.data();
}

void writePdf(const ReportTable& table, const QString& path)
{
    ReportFile::write(path, toPdf(table));
}

} // namespace ReportDocument
