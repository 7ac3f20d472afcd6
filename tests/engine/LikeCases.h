#pragma once
// The cases of the teacher search's LIKE that every engine must decide alike: letters match
// whatever their case, in Cyrillic as in Latin; "%" and "_" are the wildcards, one character
// each, also outside the Basic Multilingual Plane; quotes and backslashes are ordinary characters.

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
};
