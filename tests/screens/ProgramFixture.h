#pragma once
// Every test here starts on the same scene: a fresh Xvfb server, a fresh folder with a demo
// database, and the real program started there with its main window up and showing, and done
// with whatever its start queued, so that the first key goes where a person's would. Tests
// are skipped when the X tools they drive the program with are not installed. A test waits for
// the states it needs (a window, the program done with the keys, a row in the file), never for a
// time: the bounds of those waits are met only by a program that fails.

#include "RunningProgram.h"
#include "XvfbDisplay.h"

#include <gtest/gtest.h>
#include <memory>

class ProgramFixture : public ::testing::Test {
protected:
    static constexpr int kWindowTimeoutMs = 30000;
    static constexpr int kExitTimeoutMs = 30000;
    static constexpr int kSettleTimeoutMs = 30000;

    void SetUp() override
    {
        if (const QString missing = XvfbDisplay::missingProgram(); !missing.isEmpty())
            GTEST_SKIP() << missing.toStdString()
                         << " is not installed; these tests start the program under Xvfb";
        m_display = std::make_unique<XvfbDisplay>();
        ASSERT_TRUE(m_display->startError().isEmpty()) << m_display->startError().toStdString();
        m_program = std::make_unique<RunningProgram>(*m_display);
        ASSERT_TRUE(m_program->prepareError().isEmpty()) << m_program->prepareError().toStdString();
        const QString startError = m_program->start();
        ASSERT_TRUE(startError.isEmpty()) << startError.toStdString();
        m_mainWindow = m_display->waitForWindow(m_program->pid(), kWindowTimeoutMs);
        ASSERT_NE(m_mainWindow, 0u)
            << "the program's main window did not appear within " << kWindowTimeoutMs << " ms\n"
            << screenState();
        ASSERT_EQ(m_display->windowName(m_mainWindow).toStdString(), "Тарвело преподавателей")
            << "the first window shown is not the main window\n"
            << screenState();
        ASSERT_NO_FATAL_FAILURE(settle(m_mainWindow));
    }

    // Waits until the program has handled every key and click sent to it so far.
    void settle(WindowId window)
    {
        const QString late = m_display->settle(window, kSettleTimeoutMs);
        ASSERT_TRUE(late.isEmpty()) << late.toStdString() << "\n" << screenState();
    }

    // Presses the keys in `window` as pressKeys() does and waits until the program has handled
    // them.
    void pressKeysAndSettle(WindowId window, const QStringList& keys)
    {
        const QString pressed = m_display->pressKeys(window, keys);
        ASSERT_TRUE(pressed.isEmpty()) << pressed.toStdString();
        ASSERT_NO_FATAL_FAILURE(settle(window));
    }

    // Closes the main window as its close button does and expects the program to end with code 0.
    void closeMainWindow()
    {
        const QString closeError = m_display->requestClose(m_mainWindow);
        ASSERT_TRUE(closeError.isEmpty()) << closeError.toStdString();
        ASSERT_TRUE(m_program->waitForExit(kExitTimeoutMs))
            << "the program did not end within " << kExitTimeoutMs
            << " ms of closing its main window\n"
            << screenState();
        EXPECT_EQ(m_program->exitCode(), 0) << m_program->output().toStdString();
    }

    // The windows on the screen and what the program wrote, for a failure message.
    std::string screenState() const
    {
        return "windows:\n" + m_display->windowTree().toStdString() + "program output:\n"
               + m_program->output().toStdString();
    }

    std::unique_ptr<XvfbDisplay> m_display;
    std::unique_ptr<RunningProgram> m_program;
    WindowId m_mainWindow = 0;
};
