/*
 * Gives field types their message names and tells which count as integers.
 */
#include "FieldType.h"

QString fieldTypeName(TFieldType type)
{
    // With no default case, a compiler can warn when a new enumerator lacks a name here.
    switch (type) {
    case TFieldType::ftString:
        return QStringLiteral("String");
    case TFieldType::ftSmallint:
        return QStringLiteral("SmallInt");
    case TFieldType::ftShortint:
        return QStringLiteral("ShortInt");
    case TFieldType::ftInteger:
        return QStringLiteral("Integer");
    case TFieldType::ftAutoInc:
        return QStringLiteral("AutoInc");
    case TFieldType::ftLargeint:
        return QStringLiteral("LargeInt");
    case TFieldType::ftFloat:
        return QStringLiteral("Float");
    case TFieldType::ftWideString:
        return QStringLiteral("WideString");
    case TFieldType::ftWideMemo:
        return QStringLiteral("WideMemo");
    case TFieldType::ftUnknown:
        break;
    }
    return QStringLiteral("Unknown");
}

bool isIntegerType(TFieldType type)
{
    // The 64-bit ftLargeint gives false, so a caller that accepts it too must test for it
    // separately.
    return type == TFieldType::ftSmallint || type == TFieldType::ftShortint
           || type == TFieldType::ftInteger || type == TFieldType::ftAutoInc;
}
