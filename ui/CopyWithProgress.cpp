#include "CopyWithProgress.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QTimer>
#include <limits>

namespace {

constexpr int kShownAfterMs = 500;
constexpr int kLookEveryMs = 100;
constexpr int kSteps = 1000;

// The box's bar: the share of pages copied, or a moving bar while the total is unknown.
void show(QProgressDialog& dialog, const CopyProgress& progress)
{
    const long long total = progress.total();
    if (total <= 0) {
        dialog.setRange(0, 0);
        return;
    }
    dialog.setRange(0, kSteps);
    dialog.setValue(int(progress.done() * kSteps / total));
}

} // namespace

namespace CopyWithProgress {

void run(QWidget* parent, const QString& target, BackgroundCopy::Work work)
{
    QProgressDialog dialog(QStringLiteral("Копия базы данных сохраняется в «%1»…").arg(target),
                           QStringLiteral("Отмена"), 0, 0, parent);
    dialog.setWindowTitle(QStringLiteral("Сохранение копии"));
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setAutoReset(false);
    dialog.setAutoClose(false);
    // Shown by the timer below, not by the box's own, later one.
    dialog.setMinimumDuration(std::numeric_limits<int>::max());

    BackgroundCopy copy(std::move(work), [] {});
    QObject::connect(&dialog, &QProgressDialog::canceled, [&copy] { copy.abandon(); });
    QElapsedTimer started;
    started.start();
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (!dialog.isVisible() && started.elapsed() >= kShownAfterMs)
            dialog.show();
        if (dialog.isVisible())
            show(dialog, copy.progress());
    });
    look.start(kLookEveryMs);
    // Until the box is up nothing would stop a click from starting another action meanwhile:
    // input is held back until then, and reaches the box alone afterwards.
    while (copy.running())
        QCoreApplication::processEvents(dialog.isVisible()
                                            ? QEventLoop::WaitForMoreEvents
                                            : QEventLoop::WaitForMoreEvents
                                                  | QEventLoop::ExcludeUserInputEvents);
    copy.rethrowFailure();
}

} // namespace CopyWithProgress
