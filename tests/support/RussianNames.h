#pragma once
// Names whose order tells a Russian order from an order of bytes or from a locale's rules that
// ignore case: Ё among the Е names, letter case deciding only between names otherwise alike,
// digits before letters and Latin after Cyrillic; listed in the order a Russian reader expects.

inline const char* const kNamesInRussianOrder[] = {
    "",
    " Пробел",
    "100 лет",
    "2-й поток",
    "Абрамов Пётр",
    "Абрамов-Петров",
    "абрамова ирина",
    "Абрамова Ирина",
    "АБРАМОВА ИРИНА",
    "еж",
    "Еж",
    "Ёж",
    "Ёжиков Пётр",
    "Ежов Олег",
    "Елкина Анна",
    "ёлкина анна",
    "Ёлкина Анна",
    "Ещенко Ия",
    "Жуков Илья",
    "Щукин",
    "Эльдар",
    "Яковлев Ян",
    "adams john",
    "Adams John",
    "ÁLVAREZ",
    "Öztürk",
    "Zimmer Eva",
};
