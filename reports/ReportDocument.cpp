/*
 * Lays a report out and paints it page by page on a device, which may be a PDF writer set up here.
 * The layout comes before the painter because it may turn the device to landscape, and the text
 * caches it measured with are then used for drawing.
 */
#include "ReportDocument.h"

#include "PdfHeap.h"
#include "ReportError.h"
#include "ReportFile.h"
#include "ReportLayout.h"
#include "ReportPainter.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace {

constexpr qreal kMarginMillimetres = 15;

} // namespace

namespace ReportDocument {

void print(const ReportTable& table, const ReportLetterhead& letterhead, QPagedPaintDevice& device)
{
    PdfHeap::keepLargeBlocks();
    const ReportFonts fonts;
    ReportTexts texts(fonts.body, fonts.bold, fonts.title, device);
    // Must be complete before painter.begin(): the first page takes the orientation set here.
    const ReportLayout layout(table, letterhead, fonts, texts, device);
    QPainter painter;
    if (!painter.begin(&device))
        throw EReportError(
            QStringLiteral("Не удалось начать вывод документа «%1»").arg(table.title));
    ReportPainter pages(table, letterhead, layout, texts, painter);
    for (int page = 0; page < layout.pageCount(); ++page) {
        // begin() has already opened the first page, so a new one is asked for only from the
        // second on.
        if (page > 0 && !device.newPage())
            throw EReportError(QStringLiteral("Не удалось начать страницу %1 документа «%2»")
                                   .arg(page + 1)
                                   .arg(table.title));
        pages.drawPage(page);
    }
    painter.end();
}

void writePdf(const ReportTable& table, const ReportLetterhead& letterhead, const QString& path)
{
    ReportFile::write(path, [&](QIODevice& file) {
        // The writer lives only inside this call, so it is done with the device before ReportFile
        // puts the finished file in place. An exception from print() leaves the target as it was.
        QPdfWriter writer(&file);
        writer.setTitle(table.title);
        writer.setCreator(QStringLiteral("Tarvelo"));
        // Of A4's 210 mm across, 180 mm are left between the margins.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(kMarginMillimetres, kMarginMillimetres,
                                                   kMarginMillimetres, kMarginMillimetres),
                                         QPageLayout::Millimeter));
        print(table, letterhead, writer);
    });
}

} // namespace ReportDocument
