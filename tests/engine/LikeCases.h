#pragma once
// The cases of the teacher search's LIKE that every engine must decide alike: letters match
// whatever their case, in Cyrillic as in Latin; "%" and "_" are the wildcards, one character
// each, also outside the Basic Multilingual Plane; quotes and backslashes are ordinary characters.
// Letters fold by simple Unicode case folding and by no language's rule: the three sigmas are one
// letter, the dotted capital I and the dotless small i are letters of their own, "ß" is not "ss",
// and a letter with a combining mark is not the precomposed letter.

#include <ostream>

struct LikeCase {
    const char* text;
    const char* pattern;
    bool matches;
};

inline void PrintTo(const LikeCase& like, std::ostream* out)
{
    *out << '"' << like.text << "\" LIKE \"" << like.pattern << '"';
}

inline const LikeCase kLikeCases[] = {
    {"Иванов Пётр", "%иван%", true},
    {"иванов пётр", "%ИВАН%", true},
    {"Иванов Пётр", "%ПЁТР", true},
    {"Ёлкин", "ёлк%", true},
    {"Ivanov", "%IVAN%", true},
    {"IVANOV", "ivanov", true},
    {"Иванов", "иванов", true},
    {"Иванов", "иванова", false},
    {"Иванов", "и_анов", true},
    {"Иванов", "и_нов", false},
    {"Иванов", "______", true},
    {"Иванов", "_______", false},
    {"Иванов", "%", true},
    {"", "%", true},
    {"", "_", false},
    {"Иванов", "%%в", true},
    {"Иванов-Петров", "%в%в", true},
    {"Иванов-Петров", "%в%ва", false},
    {"абвабвабг", "%абг", true},
    {"О'Брайен", "%'%", true},
    {"Борис", "%'%", false},
    {"Книга \"Ёж\"", "%\"ёж\"%", true},
    {"' OR '1'='1", "%' OR '1'='1%", true},
    {"Иванов", "%' OR '1'='1", false},
    {"😀 улыбка", "_ улыбка", true},
    {"C:\\Учёба", "c:\\уч%", true},
    {"C:Учёба", "c:\\уч%", false},
    {"ЩУКИН ЭДУАРД", "щукин эд%", true},
    {"ΣΊΣΥΦΟΣ", "%ΣΊΣ%", true},
    {"σίσυφος", "ΣΊΣ%", true},
    {"ΣΊΣΥΦΟΣ", "σίς%", true},
    {"ΟΔΥΣΣΕΥΣ", "%ς", true},
    {"οδυσσευς", "%Σ", true},
    {"ΣΑΣ", "σας", true},
    {"İstanbul", "i%", false},
    {"İstanbul", "I%", false},
    {"İstanbul", "İ%", true},
    {"istanbul", "İ%", false},
    {"i\u0307stanbul", "İ%", false},
    {"İstanbul", "i\u0307%", false},
    {"Iİİ", "_İİ", true},
    {"ılık", "I%", false},
    {"ılık", "ı%", true},
    {"Ilık", "ı%", false},
    {"Ёлкина", "%Ё%", true},
    {"Елкина", "ё%", false},
    {"Ёлкина", "е%", false},
    {"Straße", "%STRASSE%", false},
    {"Straße", "%STRAẞE%", true},
    {"STRASSE", "%ß%", false},
    {"Е\u0308лкина", "ё%", false},
    {"Е\u0308лкина", "е\u0308%", true},
    {"Ёлкина", "е\u0308%", false},
    {"Е\u0301ЛКИНА", "_\u0301%", true},
    {"ſ", "S", true},
    {"\u212A", "k", true},
    {"ǅ", "ǆ", true},
    {"Ꭰ", "ꭰ", true},
    {"𐐀", "𐐨", true},
    {"ﬀ", "ff", false},
};
