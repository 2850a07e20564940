#pragma once

#include "ZadizezIved/Signal.h"

#include <QWidget>

#include <memory>

class QLabel;

namespace corvane {

class AccessibilityBanner;
struct SettingsServices;
class MacGestureBanner;
class WatchingBanner;

// The banners' widgets: each shows its banner's state, takes no space while the banner has
// nothing to show, and lets the banner watch its condition only while the widget is on screen.
class BannerWidget : public QWidget {
public:
    BannerWidget(WatchingBanner& banner, QWidget* parent);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // Shows the banner's state.
    virtual void refresh() = 0;
    // The content, shown only while the banner has something to say.
    QWidget* content() const { return content_; }
    // The line under the banner's text that says its settings did not open; refresh() shows it
    // through showOpenFailure().
    QLabel* openFailureLine() const { return openFailure_; }
    void showOpenFailure();

private:
    WatchingBanner& banner_;
    QWidget* content_;
    QLabel* openFailure_;
    Connection connection_;
};

class AccessibilityBannerWidget final : public BannerWidget {
public:
    AccessibilityBannerWidget(AccessibilityBanner& banner, QWidget* parent = nullptr);

    // A page's banner: its model over the page's services, kept in `model` (which must outlive the
    // widget), and its widget under `parent`.
    static AccessibilityBannerWidget* forPage(const SettingsServices& services,
                                              std::unique_ptr<AccessibilityBanner>& model, QWidget* parent = nullptr);

protected:
    void refresh() override;

private:
    AccessibilityBanner& banner_;
    QLabel* title_ = nullptr;
    QLabel* message_ = nullptr;
};

class MacGestureBannerWidget final : public BannerWidget {
public:
    MacGestureBannerWidget(MacGestureBanner& banner, QWidget* parent = nullptr);

protected:
    void refresh() override;
    void paintEvent(QPaintEvent* event) override;

private:
    MacGestureBanner& banner_;
    QLabel* message_;
};

} // namespace corvane
