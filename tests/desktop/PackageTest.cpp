// The Debian package as CPack makes it from this build: its name, its control fields with the
// dependencies the program needs at run time, every file of the installed layout, the changelog
// and the manual pages compressed reproducibly, and the package, the desktop entry, the AppStream
// metainfo and the manual pages passing their own checkers.

#include "DesktopEntry.h"
#include "RunProgram.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

const QString kAppId = QStringLiteral(TARVELO_APP_ID);
const QString kVersion = QStringLiteral(TARVELO_VERSION);
// Kept apart from kVersion: this one is expected in the .deb's file name, its Version field and
// the changelog, while kVersion is compared with the metainfo's newest release.
const QString kPackageVersion = QStringLiteral(TARVELO_PACKAGE_VERSION);

// File and Program both show as "-" in the package listing; a Program must also be executable once
// extracted. A Link shows as "l" and is checked together with its target.
enum class Kind { File, Program, Link };

// The path is written as dpkg-deb lists it, with the leading "./". The linkTarget is set for links
// only and must equal the text after "->" in the listing, so a relative target stays relative.
struct PackagedPath {
    QString path;
    Kind kind;
    QString linkTarget = {};
};

// Everything the package installs, under /usr.
std::vector<PackagedPath> expectedPaths()
{
    std::vector<PackagedPath> paths = {
        {QStringLiteral("./usr/bin/Tarvelo"), Kind::Program},
        {QStringLiteral("./usr/bin/tarvelo"), Kind::Link, QStringLiteral("Tarvelo")},
        {QStringLiteral("./usr/bin/tarvelo-newdb"), Kind::Program},
        {QStringLiteral("./usr/bin/tarvelo-report"), Kind::Program},
        {QStringLiteral("./usr/share/applications/%1.desktop").arg(kAppId), Kind::File},
        {QStringLiteral("./usr/share/metainfo/%1.metainfo.xml").arg(kAppId), Kind::File},
        {QStringLiteral("./usr/share/icons/hicolor/scalable/apps/%1.svg").arg(kAppId), Kind::File},
        {QStringLiteral("./usr/share/man/man1/tarvelo.1.gz"), Kind::File},
        {QStringLiteral("./usr/share/man/man1/Tarvelo.1.gz"), Kind::Link,
         QStringLiteral("tarvelo.1.gz")},
        {QStringLiteral("./usr/share/man/man1/tarvelo-newdb.1.gz"), Kind::File},
        {QStringLiteral("./usr/share/man/man1/tarvelo-report.1.gz"), Kind::File},
        {QStringLiteral("./usr/share/doc/tarvelo/copyright"), Kind::File},
        {QStringLiteral("./usr/share/doc/tarvelo/changelog.Debian.gz"), Kind::File},
        {QStringLiteral("./usr/share/lintian/overrides/tarvelo"), Kind::File},
    };
    // The first arg() replaces both "%1" marks, so 16 gives "hicolor/16x16/apps/%2.png"; the
    // second then fills in the application's id.
    for (int size : {16, 32, 48, 64, 128, 256})
        paths.push_back(
            {QStringLiteral("./usr/share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(kAppId),
             Kind::File});
    return paths;
}

// What the package must depend on: the libraries the programs link (found by dpkg-shlibdeps)
// and what the program loads or uses without linking it.
const char* const kDepends[] = {
    "libc6",        "libqt6core6",     "libqt6gui6",       "libqt6widgets6",
    "libsqlite3-0", "qt6-qpa-plugins", "fonts-liberation2"};

// "drwxr-xr-x root/root 0 2026-12-15 07:00 ./usr/bin/" -> the path and the mode's first letter.
QMap<QString, QChar> listing(const QString& contents)
{
    QMap<QString, QChar> entries;
    // Splitting at white space puts the mode in fields[0], the date and time in fields[3] and
    // fields[4] and the path in fields[5]. Shorter lines are passed over, and a path with a space
    // in it would be cut at the space.
    for (const QString& line : contents.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(QRegularExpression(QStringLiteral("\\s+")));
        if (fields.size() >= 6)
            entries.insert(fields[5], line.at(0));
        // A link's line has two more fields, "->" and the target, and so gets two entries:
        // "./usr/bin/tarvelo" and "./usr/bin/tarvelo -> Tarvelo". The first lets a link be found
        // by its path alone, the second checks its target with one lookup. Code that goes through
        // all the keys has to leave one of them out.
        if (fields.size() >= 8 && fields[6] == QLatin1String("->"))
            entries.insert(fields[5] + QStringLiteral(" -> ") + fields[7], line.at(0));
    }
    return entries;
}

// Reduces a field such as "libc6 (>= 2.38), fonts-liberation2" to "libc6" and "fonts-liberation2".
// Of alternatives written "a | b" only the first is kept.
QStringList packageNames(const QString& relationField)
{
    QStringList names;
    for (const QString& relation : relationField.split(QLatin1Char(','), Qt::SkipEmptyParts))
        names << relation.trimmed().section(QLatin1Char(' '), 0, 0);
    return names;
}

// The programs the metainfo says the package provides.
QStringList providedBinaries(const QString& metainfoPath)
{
    QFile file(metainfoPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QXmlStreamReader xml(&file);
    QStringList binaries;
    // atEnd() also turns true after a parse error, so a malformed file ends the loop with the
    // names read up to there. A binary element counts wherever it is nested.
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement
            && xml.name() == QLatin1String("binary"))
            binaries << xml.readElementText();
    }
    return binaries;
}

// Whether a gzip file's header is free of the original name and time, which would make each
// build's package differ (RFC 1952: FLG bit 3 is FNAME, bytes 4 to 7 are MTIME).
bool gzipHeaderIsReproducible(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(10);
    const auto byte = [&](int at) { return quint8(header.at(at)); };
    // The size is tested first because at() must not read past a short header. A file that is too
    // short or does not begin with the gzip signature 1f 8b gives false, like one that cannot be
    // opened.
    return header.size() == 10 && byte(0) == 0x1f && byte(1) == 0x8b && (byte(3) & 0x08) == 0
           && byte(4) == 0 && byte(5) == 0 && byte(6) == 0 && byte(7) == 0;
}

// The version of the newest release the metainfo lists (releases go newest first).
QString newestRelease(const QString& metainfoPath)
{
    QFile file(metainfoPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QXmlStreamReader xml(&file);
    // Returns at the first release element, so the order in the file decides and no versions are
    // compared. The enclosing "releases" element does not match, as the whole name is compared.
    // Without a release the result is empty.
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement
            && xml.name() == QLatin1String("release"))
            return xml.attributes().value(QLatin1String("version")).toString();
    }
    return {};
}

} // namespace

// Builds the package once, and each later step works on that one .deb: its fields, its listing,
// the tree extracted from it and the checkers' verdicts. ASSERT stops the test where the following
// steps need the result; EXPECT lets the remaining checks run and report as well.
TEST(DebianPackage, HoldsTheLayoutDependsOnWhatTheProgramNeedsAndPassesTheCheckers)
{
    // Holds both the built package and the extracted tree, and is removed with them when the test
    // ends.
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    // The architecture is part of the package's file name: on amd64 the name ends in "_amd64.deb".
    // The command's output ends with a newline, hence the trimmed() below.
    const ProgramRun architecture = runProgram(
        {.program = QStringLiteral("dpkg"), .arguments = {QStringLiteral("--print-architecture")}});
    ASSERT_TRUE(architecture.succeeded()) << architecture.report;
    // The -B option sends the package to the temporary folder, so a .deb left in the build folder
    // by an earlier run cannot be mistaken for this one.
    const ProgramRun cpack = runProgram(
        {.program = QStringLiteral(TARVELO_CPACK),
         .arguments = {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                       QStringLiteral(TARVELO_BINARY_DIR "/CPackConfig.cmake"),
                       QStringLiteral("-B"), work.path()},
         .timeoutMs = 300000});
    ASSERT_TRUE(cpack.succeeded()) << cpack.report;
    const QString deb = work.filePath(
        QStringLiteral("tarvelo_%1_%2.deb").arg(kPackageVersion, architecture.output.trimmed()));
    ASSERT_TRUE(QFile::exists(deb)) << "no " << deb.toStdString() << " after:\n" << cpack.report;

    {
        SCOPED_TRACE("control fields");
        // Asked for a single field, dpkg-deb prints the value without the field's name, so the
        // trimmed output can be compared directly. Each call starts a process.
        const auto field = [&](const char* name) {
            return runProgram(
                       {.program = QStringLiteral("dpkg-deb"),
                        .arguments = {QStringLiteral("--field"), deb, QString::fromLatin1(name)}})
                .output.trimmed();
        };
        EXPECT_EQ(field("Package"), QStringLiteral("tarvelo"));
        EXPECT_EQ(field("Version"), kPackageVersion);
        EXPECT_FALSE(field("Maintainer").isEmpty());
        // Read once here, as the loop needs it for every package. Further dependencies are allowed
        // in Depends, whereas Recommends must match its list exactly.
        const QString depends = field("Depends");
        for (const char* package : kDepends)
            EXPECT_TRUE(packageNames(depends).contains(QLatin1String(package)))
                << package << " is missing from Depends: " << depends.toStdString();
        EXPECT_EQ(packageNames(field("Recommends")),
                  QStringList{QStringLiteral("qt6-translations-l10n")});
    }

    const ProgramRun contents = runProgram(
        {.program = QStringLiteral("dpkg-deb"), .arguments = {QStringLiteral("--contents"), deb}});
    ASSERT_TRUE(contents.succeeded()) << contents.report;
    const QMap<QString, QChar> entries = listing(contents.output);
    for (const PackagedPath& expected : expectedPaths()) {
        SCOPED_TRACE(expected.path.toStdString());
        // A missing key yields a null character, so an absent link, a wrong target and a plain
        // file in the link's place all fail this one comparison.
        if (expected.kind == Kind::Link) {
            EXPECT_EQ(entries.value(expected.path + QStringLiteral(" -> ") + expected.linkTarget),
                      QLatin1Char('l'))
                << contents.report;
            continue;
        }
        ASSERT_TRUE(entries.contains(expected.path)) << contents.report;
        // Tells a regular file from a folder ("d") or a link ("l") at the same path.
        EXPECT_EQ(entries.value(expected.path), QLatin1Char('-'));
    }

    // Extracting only unpacks the files: nothing is installed on the system and no package scripts
    // run.
    const QString root = work.filePath(QStringLiteral("root"));
    const ProgramRun extract = runProgram({.program = QStringLiteral("dpkg-deb"),
                                           .arguments = {QStringLiteral("--extract"), deb, root}});
    ASSERT_TRUE(extract.succeeded()) << extract.report;
    for (const PackagedPath& expected : expectedPaths()) {
        if (expected.kind == Kind::Program) {
            // mid(1) drops the leading dot: "./usr/bin/Tarvelo" becomes "/usr/bin/Tarvelo", which
            // is then appended to the root.
            EXPECT_TRUE(QFileInfo(root + expected.path.mid(1)).isExecutable())
                << expected.path.toStdString();
        }
    }

    const QString desktopFile =
        root + QStringLiteral("/usr/share/applications/%1.desktop").arg(kAppId);
    {
        SCOPED_TRACE("desktop entry");
        const ProgramRun validate = runProgram(
            {.program = QStringLiteral("desktop-file-validate"), .arguments = {desktopFile}});
        EXPECT_TRUE(validate.succeeded()) << validate.report;
        // Hints (two main categories, as asked for) are allowed; errors and warnings are not.
        EXPECT_FALSE(validate.output.contains(QLatin1String("error:"))
                     || validate.output.contains(QLatin1String("warning:")))
            << validate.report;
        const QMap<QString, QString> entry = readDesktopEntry(desktopFile);
        // Only the first word of Exec is the program; arguments may follow. It is looked up under
        // usr/bin, so Exec has to hold a bare name, not an absolute path. exists() follows links,
        // so a link passes only if its target was packaged too.
        const QString command = entry.value(QStringLiteral("Exec")).section(QLatin1Char(' '), 0, 0);
        EXPECT_TRUE(QFileInfo(root + QStringLiteral("/usr/bin/") + command).exists())
            << command.toStdString();
        EXPECT_TRUE(
            QFileInfo(root + QStringLiteral("/usr/bin/") + entry.value(QStringLiteral("TryExec")))
                .exists());
        // The icon is named without folder or extension, which lets the desktop look it up in the
        // icon theme; the packaged icon files therefore carry the same id.
        EXPECT_EQ(entry.value(QStringLiteral("Icon")), kAppId);
        EXPECT_FALSE(entry.value(QStringLiteral("Name[ru]")).isEmpty());
        EXPECT_FALSE(entry.value(QStringLiteral("Comment[ru]")).isEmpty());
        // Compared as text, so the order and the closing semicolon count.
        EXPECT_EQ(entry.value(QStringLiteral("Categories")), QStringLiteral("Office;Education;"));
    }
    {
        SCOPED_TRACE("metainfo");
        const QString metainfo =
            root + QStringLiteral("/usr/share/metainfo/%1.metainfo.xml").arg(kAppId);
        // With --no-net the validator does not try to reach the addresses in the metainfo, so the
        // result does not depend on a connection.
        const ProgramRun validate = runProgram(
            {.program = QStringLiteral("appstreamcli"),
             .arguments = {QStringLiteral("validate"), QStringLiteral("--no-net"), metainfo}});
        EXPECT_TRUE(validate.succeeded()) << validate.report;
        // A new version needs its release entry.
        EXPECT_EQ(newestRelease(metainfo), kVersion);
        // Every program the package installs, links included, so a new one needs its entry.
        QStringList installedPrograms;
        // The listing holds the folder itself and a second "->" key for each link; both are left
        // out, so each program is counted once, by its bare name.
        for (const QString& path : entries.keys()) {
            if (path.startsWith(QLatin1String("./usr/bin/")) && path != QLatin1String("./usr/bin/")
                && !path.contains(QLatin1String(" -> ")))
                installedPrograms << path.section(QLatin1Char('/'), -1);
        }
        QStringList provided = providedBinaries(metainfo);
        provided.sort();
        installedPrograms.sort();
        // Comparing the sorted lists as joined text shows both in full on failure. It fails on a
        // program missing from either side, and on one the metainfo lists twice.
        EXPECT_EQ(provided.join(QLatin1Char(' ')).toStdString(),
                  installedPrograms.join(QLatin1Char(' ')).toStdString());
    }
    {
        SCOPED_TRACE("changelog");
        const QString changelog =
            root + QStringLiteral("/usr/share/doc/tarvelo/changelog.Debian.gz");
        EXPECT_TRUE(gzipHeaderIsReproducible(changelog));
        const ProgramRun unpacked = runProgram(
            {.program = QStringLiteral("gzip"), .arguments = {QStringLiteral("-dc"), changelog}});
        ASSERT_TRUE(unpacked.succeeded()) << unpacked.report;
        // A new version or package revision needs its entry, which comes first.
        EXPECT_TRUE(
            unpacked.output.startsWith(QStringLiteral("tarvelo (%1) ").arg(kPackageVersion)))
            << unpacked.report;
    }
    // The link Tarvelo.1.gz is read like the others, which also shows that its target can be
    // reached within the extracted tree.
    for (const char* page :
         {"tarvelo.1.gz", "Tarvelo.1.gz", "tarvelo-newdb.1.gz", "tarvelo-report.1.gz"}) {
        SCOPED_TRACE(page);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // A fixed width keeps warnings about lines that do not fit from depending on the terminal
        // the test runs in.
        environment.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
        const ProgramRun man =
            runProgram({.program = QStringLiteral("man"),
                        .arguments = {QStringLiteral("--warnings"), QStringLiteral("--local-file"),
                                      root + QStringLiteral("/usr/share/man/man1/")
                                          + QString::fromLatin1(page)},
                        .environment = environment});
        EXPECT_TRUE(man.succeeded()) << man.report;
        // Formatting warnings go to standard error and need not change the exit code, so success
        // alone would not reveal them.
        EXPECT_TRUE(man.errors.isEmpty()) << man.report;
        EXPECT_TRUE(man.output.contains(QLatin1String("SYNOPSIS"))) << man.report;
        EXPECT_TRUE(gzipHeaderIsReproducible(root + QStringLiteral("/usr/share/man/man1/")
                                             + QString::fromLatin1(page)));
    }
    {
        SCOPED_TRACE("lintian");
        // Pedantic and informational notes may stay; errors and warnings may not. The tests run
        // as root on the CI machine, which lintian only allows when told.
        const ProgramRun lintian =
            runProgram({.program = QStringLiteral("lintian"),
                        .arguments = {QStringLiteral("--allow-root"), QStringLiteral("--fail-on"),
                                      QStringLiteral("error,warning"), deb},
                        .timeoutMs = 300000});
        EXPECT_TRUE(lintian.succeeded()) << lintian.report;
        // Multiline mode lets "^" match at the start of each line; without it only the first line
        // of the output would be tested.
        const QRegularExpression errorOrWarning(QStringLiteral("^[EW]: "),
                                                QRegularExpression::MultilineOption);
        EXPECT_FALSE(lintian.output.contains(errorOrWarning)) << lintian.report;
    }
}
