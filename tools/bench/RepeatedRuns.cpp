/*
 * Runs the benchmark in child processes one after another and merges what they print.
 * printRepeatedRuns passes each output to collect, which builds the list of lines from the first
 * run and matches the later ones to it by position, word count and first two words. printSummary
 * then sorts the figures gathered for each word and prints median and range.
 */
#include "RepeatedRuns.h"

#include "ChildProbe.h"

#include <QList>
#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

// One output line: its words, and for each word that is a figure, the figure of every run.
struct Line {
    QList<QByteArray> words;
    std::vector<std::vector<double>> figures; // per word; empty for a word that is no figure

    QByteArray key() const { return words.value(0) + ' ' + words.value(1); }
};

bool isFigure(const QByteArray& word, double& value)
{
    bool ok = false;
    value = word.toDouble(&ok);
    return ok;
}

// Whole lines of one run that carry figures after OPERATION and SIZE.
void collect(const QByteArray& output, std::vector<Line>& lines, int run)
{
    size_t next = 0;
    for (const QByteArray& text : output.split('\n')) {
        const QList<QByteArray> words = text.simplified().split(' ');
        double value = 0;
        // The third word decides: a heading such as OPERATION SIZE OURS_MS has no number there and
        // is passed over.
        if (words.size() < 3 || !isFigure(words[2], value))
            continue;
        if (run == 0) {
            // The first run makes the template; next then points at the line just added, so the
            // code below serves all runs.
            lines.push_back({words, std::vector<std::vector<double>>(size_t(words.size()))});
        } else if (next >= lines.size() || lines[next].words.size() != words.size()
                   || lines[next].key() != words[0] + ' ' + words[1]) {
            throw std::runtime_error("the runs printed different lines: " + text.toStdString());
        }
        Line& line = lines[next++];
        for (qsizetype i = 2; i < words.size(); ++i)
            if (isFigure(words[i], value))
                line.figures[size_t(i)].push_back(value);
    }
    if (next != lines.size())
        throw std::runtime_error("a run printed fewer lines than the first");
}

// The figure printed with as many decimals as the first run printed.
QByteArray formatted(double value, const QByteArray& asPrinted)
{
    // 12.345 has its point at index 2 of 6 characters, so 6 - 2 - 1 = 3 decimals; a word without a
    // point gets 0.
    const qsizetype point = asPrinted.indexOf('.');
    const int decimals = point < 0 ? 0 : int(asPrinted.size() - point - 1);
    return QByteArray::number(value, 'f', decimals);
}

void printSummary(const std::vector<Line>& lines)
{
    for (const Line& line : lines) {
        QList<QByteArray> medians = {line.words[0], line.words[1]};
        QList<QByteArray> ranges;
        for (qsizetype i = 2; i < line.words.size(); ++i) {
            std::vector<double> values = line.figures[size_t(i)];
            // A word such as cpu has no figures: it stays in its place among the medians and is
            // left out of the ranges.
            if (values.empty()) {
                medians.append(line.words[i]);
                continue;
            }
            std::sort(values.begin(), values.end());
            // An even number of runs takes the upper middle: index 2 of 4.
            medians.append(formatted(values[values.size() / 2], line.words[i]));
            ranges.append(formatted(values.front(), line.words[i]) + '-'
                          + formatted(values.back(), line.words[i]));
        }
        std::printf("%s range %s\n", medians.join(' ').constData(), ranges.join(' ').constData());
    }
}

} // namespace

void printRepeatedRuns(int runs, const QStringList& arguments)
{
    if (runs < 1)
        throw std::runtime_error("--runs needs a number of runs, at least 1");
    std::vector<Line> lines;
    for (int run = 0; run < runs; ++run) {
        const QByteArray output = runChildProbe(arguments);
        // Printed before collect can throw, so that the output of a run that does not match is
        // still seen.
        std::printf("run %d of %d\n%s", run + 1, runs, output.constData());
        std::fflush(stdout);
        collect(output, lines, run);
    }
    std::printf("medians over %d runs; after \"range\", each figure's min-max\n"
                "OPERATION SIZE OURS_MS RAW_MS RATIO\n",
                runs);
    printSummary(lines);
    std::fflush(stdout);
}
