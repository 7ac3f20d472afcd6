/*
 * Runs the work in a thread, keeps what it throws, and reports the end through an object living on
 * the owner's thread.
 */
#include "BackgroundCopy.h"

#include <QThread>

BackgroundCopy::BackgroundCopy(Work work, std::function<void()> finished)
    : m_finished(std::move(finished))
{
    m_thread.reset(QThread::create([this, work = std::move(work)] {
        try {
            work(m_progress);
        } catch (...) {
            // An exception leaving the thread's function would terminate the program.
            m_failure = std::current_exception();
        }
    }));
    QObject::connect(m_thread.get(), &QThread::finished, &m_receiver, [this] {
        if (m_finished)
            m_finished();
        m_running = false;
    });
    m_thread->start();
}

BackgroundCopy::~BackgroundCopy()
{
    // Must precede the wait, which would otherwise last the whole copy.
    m_progress.abandon();
    m_thread->wait();
}

void BackgroundCopy::rethrowFailure() const
{
    if (m_failure)
        std::rethrow_exception(m_failure);
}
