#pragma once

#include "app/procedure_context.h"
#include "app/progress_sink.h"
#include "devices/voice_conversion.h"
#include "devices/voice_memory.h"

#include <functional>
#include <memory>
#include <vector>

class PanelLink;

// The four working images of one voice board update, held only while it runs.
struct VoiceImages {
    VoiceImage reference;   // the release 5.00 set the program carries
    VoiceImage destination; // what will be written
    VoiceImage source;      // what was read, or the previous step's result
    VoiceImage work;        // the directory of the conversion from an old layout
};

enum class VoiceOutcome { Done, Stopped, Failed };

// One run of the voice board update: what it reports to, the link it owns,
// its images and write flags. The transfers repeat a failed message transfer
// while the user answers Yes to box 122, reopening the link in between.
struct VoiceRun {
    ProgressSink& sink;
    ProcedureContext& context;
    PanelLink& link;
    std::unique_ptr<VoiceImages> images;
    VoiceWriteFlags flags;

    void box(int message);
    void log(int message);
    void logFor(int message, int number);
    VoiceLog logger();

    // True when the user asked to stop; the panel is then told at 0x4005.
    bool stopRequested();
    // Tells the panel at 0x4005 and the user that the board is done.
    void reportSuccess();

    bool readEntry(int message, VoiceEntry& entry);
    // The message's data into `into`, at the entry's own addresses.
    bool readData(int message, const VoiceEntry& entry, VoiceImage& into);
    bool writeEntry(int message, const VoiceEntry& entry);
    bool writeData(int message, const VoiceEntry& entry, const VoiceImage& from);
    // The marker bytes into `into`; a failure asks box 122 with `message`.
    bool readMarker(int message, VoiceImage& into);

    // While the LAN link goes through a newer network board this program
    // unlocked, the board wants a fresh connection now and then.
    bool behindUnlockedBoard() const;
    void reopenLink();

  private:
    bool repeatUntilDone(int message, const std::function<int()>& transfer);
    bool reopenAfterFailure();
};

// The checks before any message moves (panel state, voice board present,
// panel model) and the copy of the reference set: the first steps of the
// update and of the format. False when the run ends there.
bool checkPanelAndBoard(VoiceRun& run);

// Messages of `numbers` into the source image.
VoiceOutcome readVoiceMessages(VoiceRun& run, const std::vector<int>& numbers);
// Every flagged message of the destination, then its marker.
VoiceOutcome putVoiceMessages(VoiceRun& run);
// The whole reference set and the marker "5.00", on a link opened again.
void formatVoiceBoard(VoiceRun& run);
