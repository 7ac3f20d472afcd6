/*
 * Keeps rows in two parallel flat arrays, bits and kinds, where index row * width + column means
 * the same cell in both, so a change of shape must touch both. value() looks at the kind to know
 * whether the bits are a number, a packed place in the text buffer or an index into the side list.
 * Whole rows are written through put(), while setInteger() and setText() can fill the cells of a
 * row made by appendEmpty(). Columns past the width are ignored on writing and read as empty; row
 * numbers are not checked.
 */
#include "RowStore.h"

#include <cstring>

namespace {

// A text cell: where its UTF-8 starts in the buffer, and its length.
constexpr int kTextLengthBits = 24;
// A cell packs the offset into its upper 40 bits and the length into its lower 24: a 3-byte text
// at offset 5 is (5 << 24) | 3 = 83886083.
constexpr std::uint64_t kTextLengthLimit = std::uint64_t(1) << kTextLengthBits;
constexpr std::uint64_t kTextOffsetLimit = std::uint64_t(1) << (64 - kTextLengthBits);

} // namespace

void RowStore::widen(size_t width)
{
    if (width <= m_width)
        return;
    // Taken before m_width changes, since size() depends on it; from a width of 0 it gives m_rows,
    // so rows counted without cells become rows of empty cells.
    const size_t rows = size();
    std::vector<std::uint64_t> cells(rows * width);
    std::vector<Kind> kinds(rows * width, Kind::null);
    for (size_t row = 0; row < rows; ++row) {
        std::copy_n(m_cells.begin() + std::ptrdiff_t(row * m_width), m_width,
                    cells.begin() + std::ptrdiff_t(row * width));
        std::copy_n(m_kinds.begin() + std::ptrdiff_t(row * m_width), m_width,
                    kinds.begin() + std::ptrdiff_t(row * width));
    }
    m_cells = std::move(cells);
    m_kinds = std::move(kinds);
    m_width = width;
}

void RowStore::clear()
{
    // Swapped out rather than cleared, so that the memory goes back at once.
    std::vector<std::uint64_t>().swap(m_cells);
    std::vector<Kind>().swap(m_kinds);
    std::vector<QVariant>().swap(m_others);
    std::vector<char>().swap(m_text);
    m_rows = 0;
}

void RowStore::append(const RowValues& values)
{
    insert(size(), values);
}

size_t RowStore::appendEmpty()
{
    const size_t row = size();
    // Without columns the cell arrays cannot tell how many rows there are, so a counter does.
    if (m_width == 0) {
        ++m_rows;
        return row;
    }
    m_cells.resize(m_cells.size() + m_width, 0);
    m_kinds.resize(m_kinds.size() + m_width, Kind::null);
    return row;
}

void RowStore::setInteger(size_t row, size_t column, qint64 value)
{
    if (column >= m_width)
        return;
    const size_t cell = row * m_width + column;
    m_kinds[cell] = Kind::integer;
    m_cells[cell] = std::uint64_t(value);
}

void RowStore::setText(size_t row, size_t column, const char* utf8, size_t size)
{
    if (column >= m_width)
        return;
    const size_t cell = row * m_width + column;
    // A length or offset that does not fit its bits sends the text to the side list; the longest
    // packed text has 2^24 - 1 bytes.
    if (size >= kTextLengthLimit || m_text.size() >= kTextOffsetLimit) {
        put(cell, QVariant(QString::fromUtf8(utf8, qsizetype(size))));
        return;
    }
    m_kinds[cell] = Kind::text;
    // The offset is the buffer's size before the bytes are added, so this must precede the insert.
    m_cells[cell] = (std::uint64_t(m_text.size()) << kTextLengthBits) | size;
    m_text.insert(m_text.end(), utf8, utf8 + size);
}

void RowStore::insert(size_t row, const RowValues& values)
{
    if (m_width == 0) {
        ++m_rows;
        return;
    }
    const auto at = std::ptrdiff_t(row * m_width);
    // The new cells start as null, so that put() finds no side-list index in them; row may equal
    // size(), which appends.
    m_cells.insert(m_cells.begin() + at, m_width, 0);
    m_kinds.insert(m_kinds.begin() + at, m_width, Kind::null);
    setRow(row, values);
}

void RowStore::erase(size_t row)
{
    if (m_width == 0) {
        --m_rows;
        return;
    }
    const auto at = std::ptrdiff_t(row * m_width);
    const auto end = at + std::ptrdiff_t(m_width);
    m_cells.erase(m_cells.begin() + at, m_cells.begin() + end);
    m_kinds.erase(m_kinds.begin() + at, m_kinds.begin() + end);
}

QVariant RowStore::value(size_t row, size_t column) const
{
    if (column >= m_width)
        return QVariant();
    const size_t cell = row * m_width + column;
    const std::uint64_t bits = m_cells[cell];
    switch (m_kinds[cell]) {
    case Kind::integer:
        return QVariant(qint64(bits));
    case Kind::real: {
        double real = 0;
        std::memcpy(&real, &bits, sizeof real);
        return QVariant(real);
    }
    case Kind::text: {
        // An empty text stays an empty text, never a null one.
        static const char kEmpty[] = "";
        const qsizetype length = qsizetype(bits & (kTextLengthLimit - 1));
        return QVariant(QString::fromUtf8(
            length == 0 ? kEmpty : m_text.data() + (bits >> kTextLengthBits), length));
    }
    case Kind::other:
        return m_others[bits];
    case Kind::null:
        break;
    }
    return QVariant();
}

void RowStore::setValue(size_t row, size_t column, const QVariant& value)
{
    if (column < m_width)
        put(row * m_width + column, value);
}

RowValues RowStore::row(size_t row) const
{
    RowValues values(m_width);
    for (size_t column = 0; column < m_width; ++column)
        values[column] = value(row, column);
    return values;
}

void RowStore::setRow(size_t row, const RowValues& values)
{
    const size_t count = std::min(values.size(), m_width);
    // Runs over the whole width, so that cells without a value become null instead of keeping what
    // the row held before.
    for (size_t column = 0; column < m_width; ++column)
        put(row * m_width + column, column < count ? values[column] : QVariant());
}

void RowStore::put(size_t cell, const QVariant& value)
{
    // A value of the side list overwritten by another takes its entry over; one overwritten by
    // a number or an empty value, a text from the engine overwritten by anything, or a row
    // erased, keeps its entry or its bytes until the rows are cleared: only edits and deletes
    // do that, one row at a time.
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        // Only the kind changes: the old bits stay in the cell, and value() does not use them for
        // null.
        m_kinds[cell] = Kind::null;
        return;
    case QMetaType::LongLong:
        m_kinds[cell] = Kind::integer;
        m_cells[cell] = std::uint64_t(value.toLongLong());
        return;
    case QMetaType::Double: {
        const double real = value.toDouble();
        m_kinds[cell] = Kind::real;
        std::memcpy(&m_cells[cell], &real, sizeof real);
        return;
    }
    default:
        // Tested before the kind is changed, because the bits are an index into m_others only
        // while the kind is other.
        if (m_kinds[cell] == Kind::other) {
            m_others[m_cells[cell]] = value;
            return;
        }
        m_kinds[cell] = Kind::other;
        m_cells[cell] = m_others.size();
        m_others.push_back(value);
        return;
    }
}
