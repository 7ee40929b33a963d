#pragma once

#include "model/xfButtonInfo.h"

#include <QString>

#include <memory>
#include <vector>

// One command or link of a field's button order.
struct xfToolbarEntry
{
    QString name;
    QString menuPath;
    QString spare;
    QString icon;
    long priority = 0;
    bool matched = false;
    int commandId = 0;
};

// The folder and file of the per-user command settings of a display
// file's library ("<user XML folder>/<library>/Settings/QvCmdSettings.ini");
// empty when the library is not a plain object name.
QString xfCommandSettingsFolder(const QString& library);
QString xfCommandSettingsFile(const QString& library);
// Writes one setting: the folder 0700, the file 0600. False when it could
// not be written.
bool xfWriteCommandSetting(const QString& file, const QString& section, const QString& key, const QString& value);

// How many of the bar's 50 places the matched commands and links get.
void xfShareCommandSlots(int commands, int links, int& commandSlots, int& linkSlots);
// The entries of a "name:number;" list, highest number first (at most 150).
std::vector<xfToolbarEntry> xfParseToolbarEntries(const QString& list);
// One button per matched entry, in order, until each share is reached;
// the number of buttons added.
int xfLoadViewportButtons(int commands, int links, const std::vector<xfToolbarEntry>& commandEntries,
                          const std::vector<xfToolbarEntry>& linkEntries);
std::unique_ptr<xfButtonInfo> xfMakeToolbarButtonInfo(const xfToolbarEntry& entry);
