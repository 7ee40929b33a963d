#pragma once

#include "controls/xfStaticControl.h"

// A frame field: a box around a group of fields, in the kind its window
// style from the display file names (a box, a filled rectangle or an
// etched frame), coloured as a static text of the same field. It has no
// text and no font, is shown only while its format was written by the last
// answer, and is never enabled or disabled by the protect state.
class xfStaticFrameControl : public xfStaticControl
{
    Q_OBJECT
public:
    // Static window kinds a frame field's style may carry.
    static constexpr quint32 kBlackRect = 0x04, kGrayRect = 0x05, kWhiteRect = 0x06, kBlackFrame = 0x07,
                             kGrayFrame = 0x08, kWhiteFrame = 0x09, kEtchedHorz = 0x10, kEtchedVert = 0x11,
                             kEtchedFrame = 0x12;

    xfStaticFrameControl();
    ~xfStaticFrameControl() override;

    bool CreateControl(xfFieldModel* field, xfFormatViewport* owner) override;
    int UpdateView() override { return 1; }
    void ShowViewport() override;
};
