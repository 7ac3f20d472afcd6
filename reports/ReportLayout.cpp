/*
 * Computes column widths, row heights and page counts in device units, each step resting on the
 * one before. Natural widths decide the orientation, the orientation fixes the page size, the page
 * size settles the final columns, and these decide how headings wrap and so how many rows fit.
 * After construction the figures no longer change, and the painter only reads them.
 */
#include "ReportLayout.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// DejaVu Sans carries Cyrillic and is installed with the program's packages.
const char* const kFontFamily = "DejaVu Sans";
constexpr int kFontPointSize = 9;
constexpr int kTitlePointSize = 14;
// The texts' distance from the cell borders and the borders' width, in points.
constexpr qreal kPaddingPoints = 2.5;
constexpr qreal kLineWidthPoints = 0.5;
// The narrowest the shortened column becomes, as a share of the page's width.
constexpr qreal kNarrowestTextShare = 0.2;

QRectF paintRect(const QPagedPaintDevice& device)
{
    // Only the size is kept, since all positions count from the corner of the printable area.
    const QRect rect = device.pageLayout().paintRectPixels(device.logicalDpiX());
    return QRectF(0, 0, rect.width(), rect.height());
}

// The widest word of a heading: headings wrap between words, so that is the least it needs.
qreal widestWord(const QString& heading, const QFontMetricsF& metrics)
{
    qreal widest = 0;
    for (const QString& word : heading.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        widest = std::max(widest, metrics.horizontalAdvance(word));
    return widest;
}

// The text column that takes the room left over (and gives it up first): the widest one.
int widestTextColumn(const ReportTable& table, const std::vector<qreal>& widths)
{
    // A table with numeric columns only gives 0.
    int widest = 0;
    for (size_t column = 0; column < widths.size(); ++column) {
        // A column beyond the end of the numeric list counts as text.
        const bool numeric = column < table.numeric.size() && table.numeric[column];
        if (!numeric && widths[column] > widths[size_t(widest)])
            widest = int(column);
    }
    return widest;
}

} // namespace

ReportFonts::ReportFonts() : body(QString::fromLatin1(kFontFamily)), bold(body), title(body)
{
    body.setPointSize(kFontPointSize);
    // Copied again because the body font got its size only after the initialisers had run; the
    // title sets its own size.
    bold = body;
    bold.setBold(true);
    title.setPointSize(kTitlePointSize);
    title.setBold(true);
}

ReportLayout::ReportLayout(const ReportTable& table, const ReportLetterhead& letterhead,
                           const ReportFonts& fonts, ReportTexts& texts, QPagedPaintDevice& device)
    : m_fonts(fonts)
{
    // A point is 1/72 inch: at 1200 dpi the factor is 16.67, so a padding of 2.5 points becomes
    // about 41.7 units.
    const qreal pointsToDevice = device.logicalDpiX() / 72.0;
    m_padding = kPaddingPoints * pointsToDevice;
    m_lineWidth = kLineWidthPoints * pointsToDevice;
    std::vector<qreal> widths = naturalWidths(table, texts, device);
    const qreal needed = std::accumulate(widths.begin(), widths.end(), qreal(0));
    // The natural widths do not depend on the page's size, so they stay valid after the turn and
    // are not measured again.
    if (needed > paintRect(device).width()
        && device.pageLayout().orientation() == QPageLayout::Portrait)
        device.setPageOrientation(QPageLayout::Landscape);
    // Read only now, when the orientation is final.
    m_page = paintRect(device);
    // Needs the widths, so it is found before they are moved away in the next call.
    const int textColumn = widestTextColumn(table, widths);
    placeColumns(std::move(widths), textColumn);
    placeRows(table, letterhead, device);
}

std::vector<qreal> ReportLayout::naturalWidths(const ReportTable& table, ReportTexts& texts,
                                               const QPagedPaintDevice& device) const
{
    const QFontMetricsF bold(m_fonts.bold, &device);
    std::vector<qreal> widths(size_t(table.columns.size()), 0);
    // Cells beyond the last heading are ignored, and a row with fewer cells is accepted.
    const auto widen = [&](const QStringList& cells, ShapedTexts& font) {
        for (qsizetype column = 0; column < cells.size() && size_t(column) < widths.size();
             ++column)
            widths[size_t(column)] = std::max(widths[size_t(column)], font.width(cells[column]));
    };
    // A heading may wrap, so its widest word is enough; cells stay on one line and count whole.
    for (qsizetype column = 0; column < table.columns.size(); ++column)
        widths[size_t(column)] = widestWord(table.columns[column], bold);
    for (const ReportRow& row : table.rows)
        widen(row.cells, texts.body);
    // Measured in bold, as the totals row is drawn.
    widen(table.totals.cells, texts.bold);
    // Rounded up, so that a text measured at its exact width is never cut by a rounding.
    for (qreal& width : widths)
        width = std::ceil(width + 2 * m_padding + m_lineWidth);
    return widths;
}

void ReportLayout::placeColumns(std::vector<qreal> widths, int textColumn)
{
    // The left edge 0 is there even without columns, so tableWidth() can read the last entry.
    m_columnLefts.assign(1, 0);
    if (widths.empty())
        return;
    const qreal needed = std::accumulate(widths.begin(), widths.end(), qreal(0));
    qreal& text = widths[size_t(textColumn)];
    // On a page 1000 wide, columns of 200, 500 and 100 leave 200 over, and the text column grows
    // from 500 to 700. Columns of 300, 800 and 200 are 300 too wide, and it shrinks from 800 to
    // 500; the lower limit there is 200.
    if (needed <= m_page.width()) {
        text += m_page.width() - needed;
    } else {
        text = std::max(text - (needed - m_page.width()), m_page.width() * kNarrowestTextShare);
        m_shortenedColumn = textColumn;
    }
    m_columnWidths = std::move(widths);
    for (const qreal width : m_columnWidths)
        m_columnLefts.push_back(m_columnLefts.back() + width);
}

void ReportLayout::placeRows(const ReportTable& table, const ReportLetterhead& letterhead,
                             const QPagedPaintDevice& device)
{
    const QFontMetricsF body(m_fonts.body, &device);
    const QFontMetricsF bold(m_fonts.bold, &device);
    const QFontMetricsF title(m_fonts.title, &device);
    m_lineHeight = body.lineSpacing();
    // The half line is the gap between the header and the table.
    m_headerHeight = title.lineSpacing() + m_lineHeight * (table.headings.size() + 0.5);
    if (!letterhead.department.isEmpty())
        m_headerHeight += bold.lineSpacing();

    qreal headingText = 0;
    for (qsizetype column = 0; column < table.columns.size(); ++column) {
        // The same room as ReportPainter::headingLines() wraps in; the two must agree, or headings
        // would not match the height reserved for them.
        const QRectF room(0, 0, columnWidth(int(column)) - 2 * m_padding, m_page.height());
        headingText = std::max(
            headingText, bold.boundingRect(room, Qt::TextWordWrap, table.columns[column]).height());
    }
    m_headingRowHeight = std::ceil(headingText + 2 * m_padding);
    // One height for body and bold rows alike, which lets the rows per page be found by a
    // division.
    m_rowHeight = std::ceil(std::max(body.height(), bold.height()) + 2 * m_padding);
    m_footerTop = m_page.height() - m_lineHeight;

    // The totals row is always counted, so even a report without rows has one table page.
    m_tableRows = int(table.rows.size()) + 1;
    const qreal tableTop = m_headerHeight + m_headingRowHeight;
    // One line above the footer stays free. At least one row per page is assumed, which also keeps
    // the next division from dividing by zero.
    m_rowsPerPage = std::max(1, int((m_footerTop - m_lineHeight - tableTop) / m_rowHeight));
    // Rounds up: 41 rows at 20 a page give 60 / 20 = 3 pages.
    m_tablePages = (m_tableRows + m_rowsPerPage - 1) / m_rowsPerPage;
    // Set before signaturesTop() is called, which compares the two counts to tell whether the
    // signatures have a page of their own. While they are equal it answers for the last table
    // page.
    m_pageCount = m_tablePages;
    // Three lines for each signature, the step ReportPainter::drawSignatures() moves by.
    const qreal signaturesHeight = m_lineHeight * 3 * qreal(table.signatures.size());
    if (!table.signatures.empty() && signaturesTop() + signaturesHeight > m_footerTop)
        ++m_pageCount;
}

int ReportLayout::rowsOn(int page) const
{
    // With 41 rows at 20 a page, page index 2 gets 41 - 40 = 1 row; the signatures' own page,
    // index 3, would get -19 and is held at 0.
    return std::clamp(m_tableRows - firstRowOn(page), 0, m_rowsPerPage);
}

qreal ReportLayout::signaturesTop() const
{
    // On a page of their own the signatures follow the header directly, as no heading row is drawn
    // there.
    if (m_pageCount > m_tablePages)
        return m_headerHeight + m_lineHeight;
    return m_headerHeight + m_headingRowHeight + rowsOn(m_tablePages - 1) * m_rowHeight
           + 2 * m_lineHeight;
}
