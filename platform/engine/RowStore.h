#pragma once
// The rows of a result held compactly: every row a run of 8-byte cells, one per column, with a
// one-byte kind per cell; 64-bit integers and reals sit in the cell itself, text read from the
// engine as UTF-8 in one buffer that the cell points into (decoded each time it is read), any
// other value (bytes, edited text) in a side list that the cell indexes; a value comes back as
// the type it went in.
// Values go in and out one cell or one row at a time as QVariant, so a large result costs little
// more to hold, and to free, than its numbers.

#include "ResultSet.h"

#include <QVariant>
#include <cstdint>
#include <vector>

class RowStore {
public:
    explicit RowStore(size_t width = 0) : m_width(width) {}

    // Cells per row. widen() keeps the rows, the new cells empty.
    size_t width() const { return m_width; }
    void widen(size_t width);
    size_t size() const { return m_width ? m_kinds.size() / m_width : m_rows; }
    bool empty() const { return size() == 0; }
    void clear();

    // A row from its values; cells past the values' end stay empty, values past the width are
    // dropped.
    void append(const RowValues& values);
    // An empty row at the end, for an engine to fill cell by cell; returns its index.
    size_t appendEmpty();
    void setInteger(size_t row, size_t column, qint64 value);
    // Text in UTF-8, read back as a QString.
    void setText(size_t row, size_t column, const char* utf8, size_t size);
    void insert(size_t row, const RowValues& values);
    void erase(size_t row);

    QVariant value(size_t row, size_t column) const;
    void setValue(size_t row, size_t column, const QVariant& value);
    RowValues row(size_t row) const;
    void setRow(size_t row, const RowValues& values);

private:
    enum class Kind : std::uint8_t { null, integer, real, text, other };
    void put(size_t cell, const QVariant& value);

    size_t m_width;
    size_t m_rows = 0; // counted only while the width is 0
    std::vector<std::uint64_t> m_cells;
    std::vector<Kind> m_kinds;
    std::vector<QVariant> m_others;
    std::vector<char> m_text; // the UTF-8 of the text cells, one after another
};
