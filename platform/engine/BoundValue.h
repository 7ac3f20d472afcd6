#pragma once
// What a value bound to a statement's parameter is, the same on every engine: nothing (an
// invalid variant, a null, a null text), a whole number (booleans and characters among them), a
// real number, bytes, or text (everything else, as its text).

#include <QVariant>

enum class BoundKind { null, integer, real, bytes, text };

BoundKind kindOf(const QVariant& value);
// A whole number's value; an unsigned one above the signed range wraps, as the engines store it.
qint64 integerOf(const QVariant& value);
