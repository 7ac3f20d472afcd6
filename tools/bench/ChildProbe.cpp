/*
 * Starts this executable again with fork and execv, its standard output tied to a pipe that is
 * read to the end before the exit status is checked.
 */
#include "ChildProbe.h"

#include <QCoreApplication>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

QByteArray runChildProbe(const QStringList& arguments)
{
    // The full path: the parent changes its working folder between sizes.
    const QByteArray self = QCoreApplication::applicationFilePath().toLocal8Bit();
    std::vector<QByteArray> texts{self};
    for (const QString& argument : arguments)
        texts.push_back(argument.toLocal8Bit());
    // These pointers lead into `texts`, which must not change until execv has used them.
    std::vector<char*> argv;
    for (QByteArray& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        throw std::runtime_error("pipe failed");
    const pid_t child = fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        execv(argv.front(), argv.data());
        // Reached only if execv failed; _exit skips the parent's exit handlers and buffers copied
        // by fork.
        _exit(127);
    }
    // While the parent held this end open, read() would never report the end.
    close(pipeFds[1]);
    QByteArray output;
    char buffer[256];
    ssize_t n = 0;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
        output.append(buffer, n);
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(("the probe " + arguments.value(0).toStdString() + " failed"));
    return output;
}
