#include "PostgresCaseFold.h"

namespace {

// The server's lowercase under ICU's root locale maps each character as simple folding does,
// except for three things that the expression below puts right:
// - a capital sigma at the end of a word becomes a final sigma, and a few lowercase letters fold
//   to another letter (the final sigma to sigma, the long s to s, Cherokee small letters to
//   capitals, ...): translate() maps these after the lowercase, from Qt's tables;
// - the dotted capital I becomes "i" with a combining dot, a text that folding keeps apart from
//   the capital: the text is folded piece by piece between its dotted capitals, which stay.
struct FoldTable {
    QString from;
    QString to;
};

const FoldTable& foldTable()
{
    static const FoldTable table = [] {
        FoldTable result;
        for (char32_t c = 1; c <= QChar::LastValidCodePoint; ++c) {
            if (QChar::isSurrogate(c) || QChar::toLower(c) != c)
                continue;
            const char32_t folded = QChar::toCaseFolded(c);
            if (folded == c)
                continue;
            result.from += QString::fromUcs4(&c, 1);
            result.to += QString::fromUcs4(&folded, 1);
        }
        return result;
    }();
    return table;
}

const QString kDottedCapitalI = QStringLiteral("'\u0130'");

// `text`, an expression of type text without a dotted capital I, folded.
QString foldedPiece(const QString& text)
{
    const FoldTable& table = foldTable();
    return QStringLiteral("translate(lower(%1 COLLATE \"und-x-icu\"), '%2', '%3')")
        .arg(text, table.from, table.to);
}

} // namespace

namespace PostgresCaseFold {

QString expression(const QString& operand)
{
    const QString text = QStringLiteral("(%1)::text").arg(operand);
    return QStringLiteral("CASE WHEN strpos(%1, %2) = 0 THEN %3 ELSE (SELECT string_agg(%4, %2 "
                          "ORDER BY fold_piece.place) FROM unnest(string_to_array(%1, %2)) WITH "
                          "ORDINALITY AS fold_piece(piece, place)) END")
        .arg(text, kDottedCapitalI, foldedPiece(text),
             foldedPiece(QStringLiteral("fold_piece.piece")));
}

} // namespace PostgresCaseFold
