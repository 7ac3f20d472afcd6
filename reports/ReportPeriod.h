#pragma once
// The period a report covers: one year or all, one semester or both.

#include <QString>
#include <QVariant>
#include <optional>

struct ReportPeriod {
    std::optional<int> year; // none: all years
    std::optional<int> semester; // none: both semesters

    // As a report's heading says it: "2025 год, 1 семестр", "все годы, оба семестра".
    QString description() const;
};

// A choice as a statement's parameter: NULL when none is made.
QVariant optionalValue(const std::optional<int>& choice);
