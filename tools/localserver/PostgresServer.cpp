/*
 * Runs a private PostgreSQL cluster in a temporary folder, reached only through a Unix socket
 * there. The first call of shared() builds it: the constructor finds the server's programs, picks
 * an unprivileged user, gives it the folder, runs initdb, writes the settings and starts the
 * server, and each step needs the one before. The server's programs go through runTool, which
 * drops root rights first, while SQL goes through exec on a connection of its own. m_running
 * follows start, stop and crash, and tells the destructor whether there is a server to shut down.
 */
#include "PostgresServer.h"

#include "RunProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <chrono>
#include <csignal>
#include <grp.h>
#include <libpq-fe.h>
#include <memory>
#include <pwd.h>
#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace {

// Debian keeps the server's programs out of PATH, one folder per major version; 15 is Debian 12's.
QString serverBinDir()
{
    // Names come in descending text order, so "16" is tried before "15"; a version folder without
    // initdb is passed over.
    for (const QString& version :
         QDir(QStringLiteral("/usr/lib/postgresql"))
             .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed)) {
        const QString dir = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(version);
        if (QFile::exists(dir + QStringLiteral("/initdb")))
            return dir;
    }
    const QString initdb = QStandardPaths::findExecutable(QStringLiteral("initdb"));
    if (initdb.isEmpty())
        throw std::runtime_error("PostgreSQL's initdb is not installed (Debian: postgresql-15)");
    return QFileInfo(initdb).absolutePath();
}

// Who runs the server: initdb refuses root.
void serverUser(uid_t& uid, gid_t& gid)
{
    uid = ::geteuid();
    gid = ::getegid();
    if (uid != 0)
        return;
    for (const char* name : {"postgres", "nobody"}) {
        if (const passwd* entry = ::getpwnam(name)) {
            uid = entry->pw_uid;
            gid = entry->pw_gid;
            return;
        }
    }
    throw std::runtime_error("no unprivileged user (postgres, nobody) to run the test server");
}

// Changes the owner of the folder alone, so it has to run while the folder is empty. What initdb
// makes there later belongs to the user already, because runTool runs it as that user.
void chownTree(const QString& path, uid_t uid, gid_t gid)
{
    if (::chown(QFile::encodeName(path).constData(), uid, gid) != 0)
        throw std::runtime_error("cannot give the test server's folder to its user");
}

// libpq hands back a connection object even when connecting fails, so the deleter frees it on the
// throwing path too, after the message has been copied into the exception.
std::unique_ptr<PGconn, void (*)(PGconn*)> connect(const QString& conninfo)
{
    std::unique_ptr<PGconn, void (*)(PGconn*)> conn(PQconnectdb(conninfo.toUtf8().constData()),
                                                    PQfinish);
    if (PQstatus(conn.get()) != CONNECTION_OK)
        throw std::runtime_error(std::string("test server: ") + PQerrorMessage(conn.get()));
    return conn;
}

} // namespace

PostgresServer& PostgresServer::shared()
{
    static std::unique_ptr<PostgresServer> server(new PostgresServer());
    return *server;
}

PostgresServer::PostgresServer()
    : m_dir(QStringLiteral("/tmp/tarvelo-pg-XXXXXX")), m_binDir(serverBinDir()),
      m_dataDir(m_dir.filePath(QStringLiteral("data")))
{
    if (!m_dir.isValid())
        throw std::runtime_error("cannot make the test server's folder");
    serverUser(m_uid, m_gid);
    chownTree(m_dir.path(), m_uid, m_gid);
    runTool(QStringLiteral("initdb"),
            {QStringLiteral("-D"), m_dataDir, QStringLiteral("-E"), QStringLiteral("UTF8"),
             QStringLiteral("--locale=C"), QStringLiteral("-U"), QStringLiteral("postgres"),
             QStringLiteral("-A"), QStringLiteral("trust"), QStringLiteral("-N")});
    writeSettings();
    start();
    // Needs the running server; exec throws if the role cannot be made.
    exec(QStringLiteral("postgres"),
         QStringLiteral("CREATE ROLE secretary LOGIN PASSWORD 'верный пароль'"));
}

PostgresServer::~PostgresServer()
{
    // At the program's end, without Qt's event machinery: a fast shutdown by signal, then wait
    // until the server has removed its pid file.
    QFile pidFile(m_dataDir + QStringLiteral("/postmaster.pid"));
    if (!m_running || !pidFile.open(QIODevice::ReadOnly))
        return;
    // The first line of the pid file holds the server's process id. Unreadable text gives 0, which
    // must not reach kill: 0 or a negative number would signal a whole process group.
    const pid_t pid = pid_t(pidFile.readLine().trimmed().toInt());
    pidFile.close();
    if (pid <= 0 || ::kill(pid, SIGINT) != 0)
        return;
    // Waits at most 1500 × 20 ms = 30 s.
    for (int i = 0; i < 1500 && pidFile.exists(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

void PostgresServer::writeSettings() const
{
    QFile settings(m_dataDir + QStringLiteral("/postgresql.conf"));
    if (!settings.open(QIODevice::Append))
        throw std::runtime_error("cannot write the test server's settings");
    // Appended at the end because the last value of a repeated setting wins over what initdb
    // wrote.
    settings.write(QStringLiteral("listen_addresses = ''\n"
                                  "unix_socket_directories = '%1'\n"
                                  "fsync = off\nsynchronous_commit = off\nfull_page_writes = off\n"
                                  "max_connections = 40\nshared_buffers = 16MB\n")
                       .arg(m_dir.path())
                       .toUtf8());
    QFile access(m_dataDir + QStringLiteral("/pg_hba.conf"));
    if (!access.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write the test server's pg_hba.conf");
    // The first matching line decides, so the line for secretary must stay above the general one;
    // swapped, that role would get in without a password.
    access.write("local all secretary scram-sha-256\n"
                 "local all all trust\n");
}

void PostgresServer::runTool(const QString& tool, const QStringList& arguments) const
{
    ProgramCall call{.program = m_binDir + QLatin1Char('/') + tool,
                     .arguments = arguments,
                     .workingFolder = m_dir.path(),
                     .timeoutMs = 120000};
    if (::geteuid() == 0) {
        const uid_t uid = m_uid;
        const gid_t gid = m_gid;
        // Groups go first and the user last: after setuid the process has no right left to change
        // its groups. A failed step ends the child with 126, so the tool never runs as root.
        call.inChild = [uid, gid] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
                ::_exit(126);
        };
    }
    const ProgramRun run = runProgram(call);
    if (!run.succeeded())
        throw std::runtime_error(tool.toStdString() + " failed: " + run.report);
}

void PostgresServer::start()
{
    runTool(QStringLiteral("pg_ctl"),
            {QStringLiteral("start"), QStringLiteral("-w"), QStringLiteral("-D"), m_dataDir,
             QStringLiteral("-l"), m_dir.filePath(QStringLiteral("server.log"))});
    // Reached only if pg_ctl succeeded; -w made it wait until the server was ready, so exec may
    // follow at once.
    m_running = true;
}

void PostgresServer::stop()
{
    runTool(QStringLiteral("pg_ctl"),
            {QStringLiteral("stop"), QStringLiteral("-w"), QStringLiteral("-m"),
             QStringLiteral("fast"), QStringLiteral("-D"), m_dataDir});
    m_running = false;
}

void PostgresServer::crash()
{
    // The cluster commits without waiting for its log, for speed; a checkpoint first keeps every
    // commit, as a server that waits for its log would.
    exec(QStringLiteral("postgres"), QStringLiteral("CHECKPOINT"));
    // An immediate stop skips the shutdown checkpoint, so the next start goes through crash
    // recovery.
    runTool(QStringLiteral("pg_ctl"),
            {QStringLiteral("stop"), QStringLiteral("-w"), QStringLiteral("-m"),
             QStringLiteral("immediate"), QStringLiteral("-D"), m_dataDir});
    m_running = false;
}

void PostgresServer::restart()
{
    stop();
    start();
}

QString PostgresServer::conninfo(const QString& database, const QString& user) const
{
    // A host that begins with a slash is a socket folder to libpq. The values go in unquoted, so
    // names must hold no spaces.
    return QStringLiteral("host=%1 dbname=%2 user=%3").arg(m_dir.path(), database, user);
}

QString PostgresServer::createDatabase()
{
    // Counts up before use: test1, then test2, with no name repeated by this object.
    const QString name = QStringLiteral("test%1").arg(++m_databases);
    exec(QStringLiteral("postgres"),
         QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LOCALE 'C'")
             .arg(name));
    return name;
}

void PostgresServer::exec(const QString& database, const QString& sql) const
{
    const auto conn = connect(conninfo(database));
    // A null result reads as a fatal error and so throws as well. Rows from a query are accepted
    // but dropped.
    std::unique_ptr<PGresult, void (*)(PGresult*)> result(
        PQexec(conn.get(), sql.toUtf8().constData()), PQclear);
    const ExecStatusType status = PQresultStatus(result.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw std::runtime_error(std::string("test server: ") + PQerrorMessage(conn.get()));
}
