#pragma once

#include <QString>

enum class TFieldType {
    ftUnknown,
    ftString, // 8-bit text of a fixed maximum size
    ftSmallint, // 16-bit integer
    ftShortint, // 8-bit integer
    ftInteger, // 32-bit integer
    ftAutoInc, // 32-bit integer assigned by the engine
    ftLargeint, // 64-bit integer
    ftFloat,
    ftWideString, // Unicode text of a fixed maximum size
    ftWideMemo, // Unicode text without a size
};

// The type's name as the platform's messages spell it ("Integer", "WideString", ...).
QString fieldTypeName(TFieldType type);
bool isIntegerType(TFieldType type); // 8-, 16-, 32-bit and autoincrement
