#pragma once

#include "model/xfFormatModel.h"

#include <QDialog>
#include <QRect>
#include <QString>

class QCheckBox;
class xfJobModel;
class xfQuovane400ResponseEx;
class xfQuovane400Session;
class xfSubfileModel;

// "ZQD SRL - Notifica Modifiche Software": the host's software-change
// notices, shown natively in place of their display file. The dialog keeps
// a format model of that display file, loaded with the answer that named
// it; Next sends the seen mark back with PROCEED and shows the following
// notice, or closes on any other answer, which the caller then handles as
// usual (the answer object holds it).
class xfSoftwareNotificationDialog : public QDialog
{
    Q_OBJECT
public:
    enum { IdPanel = 7006, IdRelease = 7007, IdSector = 7008, IdDate = 7009, IdSeen = 7005, IdNext = 7002, IdHelp = 7004 };
    xfSoftwareNotificationDialog(xfJobModel* job, xfQuovane400Session* session, xfQuovane400ResponseEx* answer,
                                 QWidget* parent = nullptr);
    ~xfSoftwareNotificationDialog() override;

    // Next: true when the dialog goes on with another notice.
    bool OnNext();
    // True once the host has answered the dialog (the answer object then
    // holds that reply).
    bool Answered() const { return m_answered; }

    const QString& Title() const { return m_noticeTitle; }
    const QString& Body() const { return m_noticeBody; }
    QRect TextRect() const { return m_textRect; }
    QRect PanelRect() const;

    void reject() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void TakeValues();
    void UpdateControls();
    QString ControlValue(const QString& field) const;

    xfFormatModel m_model;
    xfJobModel* m_job = nullptr;
    xfQuovane400ResponseEx* m_answer = nullptr;
    xfFormatModel* m_control = nullptr;
    xfSubfileModel* m_subfile = nullptr;
    QString m_release;
    QString m_date;
    QString m_sector;
    int m_seen = 0;
    QString m_heading;
    QString m_noticeTitle;
    QString m_noticeBody;
    QRect m_textRect;
    QCheckBox* m_seenBox = nullptr;
    bool m_answered = false;
    bool m_ending = false;
};

// True when an answer names the notice display file (a setting, an IBM i
// name; the demo's DEMONEWS by default) and carries its library.
bool xfIsNoticeAnswer(const QString& displayFileName, const QString& library);

// Runs the dialog over the answer that named the notice display file; when
// it ends, the answer holds the host's next reply. 1 when the host
// answered, 0 when the dialog ended without a reply.
int xfRunSoftwareNotificationDialog(xfJobModel* job, xfQuovane400Session* session, xfQuovane400ResponseEx& answer,
                                    QWidget* parent);
