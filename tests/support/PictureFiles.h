#pragma once

#include <QDir>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <cstdlib>

namespace corvane {

// Keeps a picture of what a person sees as NAME.png in the folder CORVANE_PICTURES_DIR names
// (scripts/pictures sets it to docs/pictures); checks that something was drawn either way.
// Header only: only the Qt test binaries include it.
inline void keepPicture(const QImage& picture, const char* name) {
    ASSERT_FALSE(picture.isNull());
    if (const char* folder = std::getenv("CORVANE_PICTURES_DIR")) {
        QDir().mkpath(QString::fromUtf8(folder));
        ASSERT_TRUE(picture.save(QDir(QString::fromUtf8(folder)).filePath(QString::fromUtf8(name) + ".png")));
    }
}

} // namespace corvane
