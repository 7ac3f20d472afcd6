#pragma once
// Where a report stands on its pages, worked out once before the first page is drawn, in the
// paint device's own units: each column as wide as its widest cell (every cell measured once),
// the page turned to landscape when the columns do not fit across it upright, every row on one
// line (the widest text column's texts shortened with "…" only when even landscape is too
// narrow), and from the one row height the rows each page holds and the number of pages.
// Costs time in proportion to the rows and keeps nothing per row.

#include "ReportLetterhead.h"
#include "ReportTable.h"
#include "ShapedTexts.h"

#include <QFont>
#include <QRectF>
#include <vector>

class QPagedPaintDevice;

struct ReportFonts {
    ReportFonts();

    QFont body;
    QFont bold;
    QFont title;
};

class ReportLayout {
public:
    // May turn `device` to landscape; the device is not painted on. The cells are measured in
    // `texts`, made for `fonts` on this device.
    ReportLayout(const ReportTable& table, const ReportLetterhead& letterhead,
                 const ReportFonts& fonts, ReportTexts& texts, QPagedPaintDevice& device);

    const ReportFonts& fonts() const { return m_fonts; }
    // The page's printable area, its top left corner at (0, 0).
    const QRectF& page() const { return m_page; }
    qreal padding() const { return m_padding; }
    qreal lineWidth() const { return m_lineWidth; }

    // The column's left edge and width.
    qreal columnLeft(int column) const { return m_columnLefts[size_t(column)]; }
    qreal columnWidth(int column) const { return m_columnWidths[size_t(column)]; }
    qreal tableWidth() const { return m_columnLefts.back(); }
    int columnCount() const { return int(m_columnWidths.size()); }
    // The column whose texts may be shortened, -1 when every text fits whole.
    int shortenedColumn() const { return m_shortenedColumn; }

    // The height of the department, the title and the lines under it, on every page.
    qreal headerHeight() const { return m_headerHeight; }
    qreal headingRowHeight() const { return m_headingRowHeight; }
    qreal rowHeight() const { return m_rowHeight; }
    // Where the line "page N of M" starts.
    qreal footerTop() const { return m_footerTop; }

    // Rows of the table, the totals row counted, and the first of them on a page.
    int tableRows() const { return m_tableRows; }
    int firstRowOn(int page) const { return page * m_rowsPerPage; }
    int rowsOn(int page) const;
    int pageCount() const { return m_pageCount; }
    // Where the signature lines start on the last page.
    qreal signaturesTop() const;

private:
    std::vector<qreal> naturalWidths(const ReportTable& table, ReportTexts& texts,
                                     const QPagedPaintDevice& device) const;
    void placeColumns(std::vector<qreal> widths, int textColumn);
    void placeRows(const ReportTable& table, const ReportLetterhead& letterhead,
                   const QPagedPaintDevice& device);

    ReportFonts m_fonts;
    QRectF m_page;
    qreal m_padding = 0;
    qreal m_lineWidth = 0;
    qreal m_lineHeight = 0;
    std::vector<qreal> m_columnLefts; // one more than the columns: the table's right edge last
    std::vector<qreal> m_columnWidths;
    int m_shortenedColumn = -1;
    qreal m_headerHeight = 0;
    qreal m_headingRowHeight = 0;
    qreal m_rowHeight = 0;
    qreal m_footerTop = 0;
    int m_tableRows = 0;
    int m_rowsPerPage = 1;
    int m_tablePages = 1;
    int m_pageCount = 1;
};
