#pragma once
// The rows a raw baseline copies out of its engine, held as flat as C++ allows: one array of
// 8-byte values and one of 1-byte kinds, row after row, and one arena of bytes for all text, so
// that a result of any size costs a handful of growing buffers and no allocation per row or per
// value. A text value keeps where its bytes start in the arena and their length (below 16 MB).

#include <cstdint>
#include <string_view>
#include <vector>

class RawRows {
public:
    enum class Kind : std::uint8_t { null, integer, real, text };

    // Empties the rows for a result of `columns` columns, keeping the buffers' capacity.
    void reset(int columns);
    // Room for `rows` rows and `textBytes` bytes of text without growing again.
    void reserve(size_t rows, size_t textBytes);

    // One value per call, row after row, column after column.
    void addNull() { add(Kind::null, 0); }
    void addInteger(long long value) { add(Kind::integer, std::uint64_t(value)); }
    void addReal(double value);
    // Throws std::length_error for a text of 16 MB or more.
    void addText(const char* bytes, size_t size);

    size_t size() const { return m_columns ? m_kinds.size() / size_t(m_columns) : 0; }
    Kind kind(size_t row, int column) const { return m_kinds[cell(row, column)]; }
    long long integer(size_t row, int column) const
    {
        return static_cast<long long>(m_values[cell(row, column)]);
    }
    // The integer there, or `otherwise` when the value is of another kind.
    long long integerOr(size_t row, int column, long long otherwise) const
    {
        return kind(row, column) == Kind::integer ? integer(row, column) : otherwise;
    }
    double real(size_t row, int column) const;
    std::string_view text(size_t row, int column) const;

private:
    void add(Kind kind, std::uint64_t value)
    {
        m_kinds.push_back(kind);
        m_values.push_back(value);
    }
    size_t cell(size_t row, int column) const { return row * size_t(m_columns) + size_t(column); }

    int m_columns = 0;
    std::vector<std::uint64_t> m_values;
    std::vector<Kind> m_kinds;
    std::vector<char> m_text;
};
