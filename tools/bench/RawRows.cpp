/*
 * Packs each text's place in the arena and its length into one 64-bit cell, and stores a real as
 * its bit pattern in the same kind of cell.
 */
#include "RawRows.h"

#include <cstring>
#include <stdexcept>

namespace {

constexpr int kTextLengthBits = 24;
constexpr std::uint64_t kTextLengthLimit = std::uint64_t(1) << kTextLengthBits;

} // namespace

void RawRows::reset(int columns)
{
    m_columns = columns;
    m_values.clear();
    m_kinds.clear();
    m_text.clear();
}

// Needs reset first, which sets the column count used here.
void RawRows::reserve(size_t rows, size_t textBytes)
{
    m_values.reserve(rows * size_t(m_columns));
    m_kinds.reserve(rows * size_t(m_columns));
    m_text.reserve(textBytes);
}

void RawRows::addReal(double value)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    add(Kind::real, bits);
}

void RawRows::addText(const char* bytes, size_t size)
{
    if (size >= kTextLengthLimit)
        throw std::length_error("a raw text value of 16 MB or more");
    // The offset sits above the low 24 length bits and is taken before the bytes are appended:
    // offset 5 and length 3 give 5 * 16777216 + 3 = 83886083.
    add(Kind::text, (std::uint64_t(m_text.size()) << kTextLengthBits) | size);
    m_text.insert(m_text.end(), bytes, bytes + size);
}

double RawRows::real(size_t row, int column) const
{
    double value = 0;
    std::memcpy(&value, &m_values[cell(row, column)], sizeof value);
    return value;
}

// The view points into the arena, so a later addText or reset can invalidate it.
std::string_view RawRows::text(size_t row, int column) const
{
    const std::uint64_t bits = m_values[cell(row, column)];
    return {m_text.data() + (bits >> kTextLengthBits), size_t(bits & (kTextLengthLimit - 1))};
}
