// The broker fee pages of the calculator (CbSite / BtnSite), with the page automation of
// the two recognised firms.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QObject>
#include <QTimer>

class QComboBox;
class QAbstractButton;

namespace tolvan {

class BrowserSlot;
class BrowserWindow;

class FeePageOpener : public QObject {
    Q_OBJECT
public:
    // feeList: the lines of URL_FEE (host=fee page address, CP949); slot: the main
    // window's fee-page slot. The chooser and button are disabled while a page is set up.
    FeePageOpener(QComboBox* cbSite, QAbstractButton* btnSite, BrowserSlot* slot,
                  QObject* parent = nullptr);
    void SetFeeList(std::vector<std::string> feeList) { feeList_ = std::move(feeList); }
    const std::vector<std::string>& FeeList() const { return feeList_; }
    // CbSiteChange: opens the fee page of the entry at `index`.
    void Open(int index);
    // The automation retry interval (10 s; tests shorten it).
    void SetRetryInterval(int ms) { retryMs_ = ms; }

signals:
    void automationDone(int firm);  // 1 or 2, after the page step ran

private:
    // One try of the recognised firm's page step on the tracked window's body; a step
    // that could not run yet is tried again after the retry interval.
    void Try();
    using StepRan = std::function<void(bool ran)>;
    void OpenFeeMenu(BrowserWindow* w, const QString& body, const StepRan& ran);
    void ClickFeeGuide(BrowserWindow* w, const QString& body, const StepRan& ran);
    void EnableControls(bool on);
    QComboBox* cbSite_;
    QAbstractButton* btnSite_;
    BrowserSlot* slot_;
    std::vector<std::string> feeList_;
    QTimer timer_;
    int retryMs_ = 10000;
    int firm_ = 0;
};

}  // namespace tolvan
