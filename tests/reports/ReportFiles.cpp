/*
 * Turns written reports back into bytes, CSV fields or a tool's text; a failure on the way is
 * recorded against the running test, yet the helper still returns what it has.
 */
#include "ReportFiles.h"

#include "RunProgram.h"

#include <QFile>
#include <gtest/gtest.h>

namespace ReportFiles {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // EXPECT, since ASSERT cannot be used in a function returning a value; after a failed open the
    // result is empty.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

std::vector<QStringList> parseCsv(const QString& text)
{
    std::vector<QStringList> lines;
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Looks ahead so that a doubled quote becomes one and the field stays open: "a;""b"""
            // reads as a;"b".
            if (c == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(';')) {
            fields << field;
            field.clear();
        } else if (c == QLatin1Char('\r') && i + 1 < text.size()
                   && text[i + 1] == QLatin1Char('\n')) {
            fields << field;
            field.clear();
            lines.push_back(fields);
            fields.clear();
            ++i;
        } else {
            // A CR or LF on its own is ordinary text and ends no line.
            field += c;
        }
    }
    EXPECT_TRUE(field.isEmpty() && fields.isEmpty()) << "the last line has no CR LF";
    return lines;
}

QString popplerOutput(const QString& tool, const QStringList& arguments)
{
    const ProgramRun run = runProgram({.program = tool, .arguments = arguments});
    EXPECT_TRUE(run.succeeded()) << run.report;
    return run.output;
}

} // namespace ReportFiles
