#include "ReportDocument.h"

#include "ReportFile.h"

#include <QBuffer>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>
#include <QTextTable>

namespace {

// DejaVu Sans carries Cyrillic and is installed with the program's packages.
const char* const kFontFamily = "DejaVu Sans";
constexpr int kFontPointSize = 9;
constexpr int kTitlePointSize = 14;
const QColor kOverrunColor(0xb0, 0, 0);

QTextCharFormat textFormat(bool bold, bool marked)
{
    QTextCharFormat format;
    if (bold)
        format.setFontWeight(QFont::Bold);
    if (marked)
        format.setForeground(kOverrunColor);
    return format;
}

void fillCell(QTextTable& table, int row, int column, const QString& text, bool numeric,
              const QTextCharFormat& format)
{
    QTextCursor cursor = table.cellAt(row, column).firstCursorPosition();
    QTextBlockFormat block = cursor.blockFormat();
    block.setAlignment(numeric ? Qt::AlignRight : Qt::AlignLeft);
    // A number stays on one line; names and the column headings wrap between words.
    block.setNonBreakableLines(numeric && row > 0);
    cursor.setBlockFormat(block);
    cursor.insertText(text, format);
}

void fillRow(QTextTable& table, int row, const ReportTable& report, const QStringList& cells,
             const QTextCharFormat& format)
{
    for (int column = 0; column < cells.size() && column < table.columns(); ++column) {
        const bool numeric =
            size_t(column) < report.numeric.size() && report.numeric[size_t(column)];
        fillCell(table, row, column, cells[column], numeric, format);
    }
}

QTextTableFormat tableFormat(const ReportTable& report)
{
    QTextTableFormat format;
    format.setBorder(1);
    format.setBorderBrush(Qt::black);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setBorderCollapse(true);
    format.setCellSpacing(0);
    format.setCellPadding(3);
    format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    // The headings repeat at the top of every page.
    format.setHeaderRowCount(1);
    QList<QTextLength> widths;
    for (const int width : report.paperWidths)
        widths << QTextLength(QTextLength::PercentageLength, width);
    format.setColumnWidthConstraints(widths);
    return format;
}

} // namespace

namespace ReportDocument {

std::unique_ptr<QTextDocument> make(const ReportTable& table)
{
    auto document = std::make_unique<QTextDocument>();
    QFont font(QString::fromLatin1(kFontFamily));
    font.setPointSize(kFontPointSize);
    document->setDefaultFont(font);
    // Break lines between words only: a number is never cut in two.
    QTextOption option = document->defaultTextOption();
    option.setWrapMode(QTextOption::WordWrap);
    document->setDefaultTextOption(option);

    QTextCursor cursor(document.get());
    QTextCharFormat title = textFormat(true, false);
    title.setFontPointSize(kTitlePointSize);
    cursor.insertText(table.title, title);
    for (const QString& heading : table.headings) {
        cursor.insertBlock();
        cursor.insertText(heading, textFormat(false, false));
    }
    cursor.insertBlock();

    const int columns = int(table.columns.size());
    QTextTable* grid = cursor.insertTable(int(table.rows.size()) + 2, columns, tableFormat(table));
    fillRow(*grid, 0, table, table.columns, textFormat(true, false));
    int row = 1;
    for (const ReportRow& line : table.rows)
        fillRow(*grid, row++, table, line.cells, textFormat(false, line.marked));
    fillRow(*grid, row, table, table.totals.cells, textFormat(true, table.totals.marked));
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
        // The document keeps a margin of 2 cm inside the page by itself.
        writer.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        print(table, writer);
    }
    return buffer.data();
}

void writePdf(const ReportTable& table, const QString& path)
{
    ReportFile::write(path, toPdf(table));
}

} // namespace ReportDocument
