#pragma once
// The command line of tarvelo-report:
//   tarvelo-report --totals [--year Y] [--semester S] [--csv FILE] [--pdf FILE] [DB]
//   tarvelo-report --teacher NAME-OR-KEY [--year Y] [--semester S] [--csv FILE] [--pdf FILE] [DB]
//   tarvelo-report --check DB
// DB is "db.mdb" in the working folder unless given.

#include "ReportPeriod.h"

#include <QString>
#include <QStringList>
#include <stdexcept>

struct ReportOptions {
    enum class Action { Totals, Teacher, Check, Help };
    Action action = Action::Help;
    QString teacher; // name or key, for Action::Teacher
    ReportPeriod period;
    QString csvPath;
    QString pdfPath;
    QString databasePath = QStringLiteral("db.mdb");
};

// A command line that cannot be run; what() says why, in the user's words.
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// `arguments` without the program's name. Throws UsageError.
ReportOptions parseReportOptions(const QStringList& arguments);
QString reportUsage();
