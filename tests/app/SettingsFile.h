#pragma once
// A tarvelo.conf holding `text` in `folder`, as a user or an administrator writes one.

#include "DatabaseSettings.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

inline void writeSettings(const QString& folder, const QByteArray& text)
{
    QFile file(folder + QLatin1Char('/') + DatabaseSettings::fileName());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(text), text.size());
}
