/*
 * Ties the named message constants to the catalogue by looking up each constant's number in the
 * English table and comparing the result with a text written out here. A macro builds every row
 * from one name, giving the number, the printable name and the expected text, and a single test
 * walks the rows. The lookup passes the language explicitly, so no language has to be selected
 * first and nothing has to be restored afterwards. If a constant and the catalogue drift apart,
 * the row concerned fails and reports its name.
 */
#include "text/message_catalogue.h"
#include "text/message_ids.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each name with the English text it stands for.
struct NamedMessage {
    // Filled from the Msg constant and handed to text as the message number. A wrong number shows
    // up through the text it fetches: catalogue_test.cpp has English 190 as "Search panel" and 191
    // as "No panel identified", so noPanelIdentified would fail if its constant were 190. A number
    // outside the table fetches an empty text, which fails as well, because no row expects one.
    // Rows can share a text, as commandsRefused and commandsRefusedAtStop do, so the text alone
    // does not identify a number.
    int number;
    // Used only in the failure message and not in the lookup. It points to a string literal made
    // by the preprocessor, which lives as long as the program, so the row owns nothing and needs
    // no cleanup. Since it comes from the same token as the number, it cannot differ from the
    // constant's real name: renaming a constant means editing its row, and a row left with the old
    // name no longer compiles.
    const char* name;
    // The complete expected text, as the catalogue stores it before any argument is filled in, so
    // placeholders such as %d and %s appear literally. It is compared character by character with
    // the std::string from the lookup, including line breaks at the start, in the middle and at
    // the end. A change of wording, even of one space, therefore has to be made in the English
    // catalogue and here together.
    const char* english;
};

// This has to be a macro, because only the preprocessor can turn the name into a string with #.
// For example, VESTA_MESSAGE(errorCaption, "Error") becomes a NamedMessage with Msg::errorCaption,
// "errorCaption" and "Error". The values are assigned by position, so their order must follow the
// fields; name and english have the same type, and swapping them would compile and then compare
// the wrong string. Commas inside a quoted text do not split the arguments, and a text written as
// several adjacent literals still counts as one.
#define VESTA_MESSAGE(name, english)                                                                         \
    NamedMessage {                                                                                           \
        Msg::name, #name, english                                                                            \
    }

// The test looks up each row by its own number, so the order of rows does not affect the result
// and gaps in the numbering do no harm. Nothing here lists the constants by itself: a new name is
// checked once a row is added for it. Long texts are split over several literals that the compiler
// joins without adding anything, so the space between two words must stand inside one of the
// pieces. Names ending in Line go with texts that end in a line break; the four foundPanel texts
// end in one too, without that ending in their names.
const NamedMessage namedMessages[] = {
    VESTA_MESSAGE(foundPanel5Terminals, "Found panel Tessora 5 terminali\n"),
    VESTA_MESSAGE(foundPanel15Terminals, "Found panel Tessora 15 terminali\n"),
    VESTA_MESSAGE(foundPanel50Terminals, "Found panel Tessora 50 terminali\n"),
    VESTA_MESSAGE(foundPanel100Terminals, "Found panel Tessora 100 terminali\n"),
    VESTA_MESSAGE(noFlushReaderFoundLine, "No Tagra/F reader found\n"),
    VESTA_MESSAGE(wirelessReaderSkippedLine, "Wireless reader %d will not be updated\n"),
    VESTA_MESSAGE(updatingReaderLine, "Updating reader %d\n"),
    VESTA_MESSAGE(noTransceiverFoundLine, "No wireless transceiver found\n"),
    VESTA_MESSAGE(updatingTransceiverLine, "Updating wireless transceiver %d\n"),
    VESTA_MESSAGE(noWallReaderFoundLine, "No Tagra/W reader found\n"),
    VESTA_MESSAGE(noKeypadFoundLine, "No keypad found\n"),
    VESTA_MESSAGE(updatingBriskoKeypadLine, "Updating Brisko keypad %d\n"),
    VESTA_MESSAGE(updatingQuilloKeypadLine, "Updating Quillo keypad %d\n"),
    VESTA_MESSAGE(updatingTolmKbKeypadLine, "Updating TOLM-KB keypad %d\n"),
    VESTA_MESSAGE(updatingTolmKaKeypadLine, "Updating TOLM-KA keypad %d\n"),
    VESTA_MESSAGE(updatingTelquoLine, "Updating Telquo\n"),
    VESTA_MESSAGE(updateCompletedLine, "Update completed successfully!\n"),
    VESTA_MESSAGE(waitingForPanelResetLine, "Waiting for panel reset....\n"),
    VESTA_MESSAGE(partitionsArmed, "Partitions armed: unable to update"),
    VESTA_MESSAGE(panelInProgrammingMode, "Panel in programming mode unable to update"),
    VESTA_MESSAGE(noExpanderFoundLine, "No Ramex expansion found\n"),
    VESTA_MESSAGE(wirelessExpanderSkippedLine, "Wireless expansion %d will not be updated\n"),
    VESTA_MESSAGE(expanderTypeNotRecognizedLine, "Expansion type at address %d not recognized\n"),
    VESTA_MESSAGE(updatingExpanderLine, "Updating expansion %d\n"),
    VESTA_MESSAGE(readingVoiceMessagesLine, "Reading voice messages....\n"),
    VESTA_MESSAGE(readingVoiceMessageLine, "Reading %d voice message\n"),
    VESTA_MESSAGE(voiceMessageCorruptedLine, "\nATTENTION: destination voice message %d is corrupted\n"),
    VESTA_MESSAGE(voiceMessageTenthsLostLine, "\nATTENTION: during conversion of %d voice message to %d "
                                              "voice message, %d tenth of seconds have been lost\n"),
    VESTA_MESSAGE(writingVoiceMessagesLine, "Writing voice messages....\n"),
    VESTA_MESSAGE(writingVoiceMessageLine, "Writing %d voice message\n"),
    VESTA_MESSAGE(addressNotValid, "Address value not valid"),
    VESTA_MESSAGE(readingError, "Reading error"),
    VESTA_MESSAGE(alignmentCannotBeZero, "Allignement cannot be 0"),
    VESTA_MESSAGE(writingError, "Writing error"),
    VESTA_MESSAGE(noData, "No data"),
    VESTA_MESSAGE(comPortError, "COM port error"),
    VESTA_MESSAGE(userNameTooLong, "Error: user name exceds %d characters"),
    VESTA_MESSAGE(passwordTooLong, "Error: password exceds %d characters"),
    VESTA_MESSAGE(hostTooLong, "Error: IP address exceds %d characters"),
    VESTA_MESSAGE(errorCaption, "Error"),
    VESTA_MESSAGE(stopVoiceUpdateQuestion, "Are you sure to stop message update?"),
    VESTA_MESSAGE(confirmCaption, "Confirm"),
    VESTA_MESSAGE(unableToOpenPort, "Unable to open communication port"),
    VESTA_MESSAGE(deviceDisconnected, "Device disconnected"),
    VESTA_MESSAGE(wrongPanelType, "Wrong control panel type"),
    VESTA_MESSAGE(panelDisconnected, "Control panel disconnected"),
    VESTA_MESSAGE(peripheralsLost, "Attention! Peripherals lost. These peripheral WILL NOT be updated."),
    VESTA_MESSAGE(stopBusFailed, "Error sending STOP HBUS command"),
    VESTA_MESSAGE(readingErrorOnDevice, "Reading error on %d device"),
    VESTA_MESSAGE(commandsRefused, "Unable to send commands to device: firmware not updated"),
    VESTA_MESSAGE(kernelWriteFailed, "Error writing kernel"),
    VESTA_MESSAGE(kernelAutoexecutionFailed, "Kernel autoexecution failed"),
    VESTA_MESSAGE(fatalUpdateError, "ATTENTION: fatal error during firmware update!"),
    VESTA_MESSAGE(resetCommandFailed, "Error sending RESET command"),
    VESTA_MESSAGE(startBusFailed, "Unable to send START HBUS command. Restart control panel manually"),
    VESTA_MESSAGE(updateCompleted, "UPDATE PROCEDURE COMPLETED SUCCESSFULLY"),
    VESTA_MESSAGE(commandsRefusedAtStop, "Unable to send commands to device: firmware not updated"),
    VESTA_MESSAGE(readingErrorOnModem, "Reading error on modem"),
    VESTA_MESSAGE(programmingErrorNotUpdated, "ATTENTION: firmware programming error. Device not updated"),
    VESTA_MESSAGE(fatalUpdateErrorAtAddress, "ATTENTION: fatal error during firmware update at address 0x%x"),
    VESTA_MESSAGE(voiceReleaseReadError, "Error reading voice board release"),
    VESTA_MESSAGE(voiceBoardIncompatible,
                  "The voice board is not compatible with the current version of the control panel.\nYou are "
                  "advised to upgrade the voice board at the end of the ongoing procedure"),
    VESTA_MESSAGE(panelReadError, "Error reading control panel"),
    VESTA_MESSAGE(clockCorrectionNotValid, "Crystal oscillator correction parameter not valid"),
    VESTA_MESSAGE(startBusCommandFailed, "Unable to send START HBUS command"),
    VESTA_MESSAGE(languageProgrammingError, "Communication error during language programming"),
    VESTA_MESSAGE(defaultStringsProgrammingError, "Communication error during default strings programming"),
    VESTA_MESSAGE(iconProgrammingError, "Communication error during icon programming"),
    VESTA_MESSAGE(unableToOpenComPort, "Unable to open COM port %d"),
    VESTA_MESSAGE(voiceBoardStill500Question,
                  "Voice board you are updating is still 5.00 version. Continue with formatting?"),
    VESTA_MESSAGE(severalMinutesQuestion, "This operation could take several minutes. Continue anyway?"),
    VESTA_MESSAGE(noVoiceBoardFound, "No voice board found"),
    VESTA_MESSAGE(voiceBoardCommunicationError, "Voice board communication error"),
    VESTA_MESSAGE(voiceMessageRetryQuestion, "Error reading/writing %d message. Retry?"),
    VESTA_MESSAGE(warningCaption, "Warning"),
    VESTA_MESSAGE(windowTitle, "Tessora system - Update to version 5.11"),
    VESTA_MESSAGE(panelButton, "Control Panel\nRev.5.11"),
    VESTA_MESSAGE(keypadButton, "Keypad\nRev.1.13"),
    VESTA_MESSAGE(wallReaderButton, "Tagra/W\nRev.1.03"),
    VESTA_MESSAGE(flushReaderButton, "Tagra/F\nRev.1.04"),
    VESTA_MESSAGE(expanderButton, "Expander\nRev1.04"),
    VESTA_MESSAGE(modemButton, "Modem\nRev.1.02"),
    VESTA_MESSAGE(voiceButton, "Voice\nRev.5.00"),
    VESTA_MESSAGE(transceiverButton, "Transceiver\nRev.1.06"),
    VESTA_MESSAGE(parametersBox, "Parameters"),
    VESTA_MESSAGE(serialPortLabel, "Serial port"),
    VESTA_MESSAGE(clockDriftLabel, "Clock drift compensation"),
    VESTA_MESSAGE(clockCompensationBox, "Clock compensation"),
    VESTA_MESSAGE(updatesPage, "Updates"),
    VESTA_MESSAGE(languageLabel, "Language"),
    VESTA_MESSAGE(extensionUnknown, "WARNING: extension '%s' is unknown."),
    VESTA_MESSAGE(deviceTypeNotRecognized, "The type of device was not recognized"),
    VESTA_MESSAGE(phase, "Phase %s"),
    VESTA_MESSAGE(panelHardwareTakesOnly211BQuestion,
                  "Incompatible hardware release. The most recent release\nsupportable on this hadrware is "
                  "2.11B do you want upgrade now?"),
    VESTA_MESSAGE(readingDataLine, "Reading data......\n"),
    VESTA_MESSAGE(writingDataLine, "Writing data......\n"),
    VESTA_MESSAGE(sirenButton, "Siren\nRev.1.11"),
    VESTA_MESSAGE(noSirenFoundLine, "No Calla siren found\n"),
    VESTA_MESSAGE(updatingSirenLine, "Updating siren %d\n"),
    VESTA_MESSAGE(isolatorButton, "Isolator\nRev.1.03"),
    VESTA_MESSAGE(updatingIsolatorLine, "Updating isolator %d\n"),
    VESTA_MESSAGE(noGsmCommunicatorFoundLine, "No Tolm-GSM found\n"),
    VESTA_MESSAGE(updatingGsmCommunicatorLine, "Updating Tolm-GSM %d\n"),
    VESTA_MESSAGE(sirenNotUpgradable, "Siren not upgradable"),
    VESTA_MESSAGE(updateVoiceMessagesQuestion, "The voice board have not the last release installed. Do you "
                                               "wanto to update the messages to the last release?"),
    VESTA_MESSAGE(formatVoiceBoardQuestion, "Do you want to format the voice board with the 5.00 release "
                                            "messages?\n(This process could take some time)"),
    VESTA_MESSAGE(saveCodesButton, "Save codes\nand keys"),
    VESTA_MESSAGE(restoreCodesButton, "Restore codes\nand keys"),
    VESTA_MESSAGE(storageSpaceInsufficient, "The space available for storing data is insufficient"),
    VESTA_MESSAGE(dataAlreadyInMemoryQuestion, "Data already in memory, continue?"),
    VESTA_MESSAGE(doneLine, "Done\n"),
    VESTA_MESSAGE(unableToCompleteOperation, "Unable to complete operation"),
    VESTA_MESSAGE(noDataInMemory, "No data in memory, unable to complete operation"),
    VESTA_MESSAGE(dataNotMatchingPanelQuestion, "The data in memory don't match the panel type, continue?"),
    VESTA_MESSAGE(corvaneModemDisconnectedLine,
                  "The Corvane modem is disconnected, standard modem test running....\n"),
    VESTA_MESSAGE(updatingStandardModemLine, "Updating standard modem\n"),
    VESTA_MESSAGE(searchingIsolatorLine, "Searching Isolator %d\n"),
    VESTA_MESSAGE(updatingTolmlinkALine, "Updating TOLMLINK-A\n"),
    VESTA_MESSAGE(releaseNotUpdatableLine, "Release not updatable\n"),
    VESTA_MESSAGE(gsmHardwareTakesOnly111Question,
                  "Incompatible hardware release. The most recent release\nsupportable on this hadrware is "
                  "1.11 do you want upgrade now?"),
    VESTA_MESSAGE(convertModelsButton, "Convert\npanel models"),
    VESTA_MESSAGE(searchPanelButton, "Search panel"),
    VESTA_MESSAGE(noPanelIdentified, "No panel identified"),
    VESTA_MESSAGE(unableToExecuteOperation, "Unable to execute this operation"),
    VESTA_MESSAGE(noDataFromThisPanelType, "Unable to get data from this panel type"),
    VESTA_MESSAGE(panelReleaseNot51x, "Panel release not 5.1x"),
    VESTA_MESSAGE(cancelButton, "Cancel"),
    VESTA_MESSAGE(hostLabel, "Url or IP address"),
    VESTA_MESSAGE(portLabel, "Port"),
    VESTA_MESSAGE(userNameLabel, "Username"),
    VESTA_MESSAGE(lanInterfaceLabel, "LAN interface"),
    VESTA_MESSAGE(lanParameters, "LAN Parameters"),
    VESTA_MESSAGE(networkBoardRestartFailed,
                  "Command error; the net card could take some minutes (max. 10) for its restoring"),
    VESTA_MESSAGE(waitLongProcessLine, "Wait.... (this process could take a while)\n"),
    VESTA_MESSAGE(connectNewPanel, "Connect new panel"),
    VESTA_MESSAGE(powerCardNotEnrolledLine, "Power card not enrolled\n"),
    VESTA_MESSAGE(powerUpdateInProgressLine, "Power update in progress....\n"),
    VESTA_MESSAGE(keypadNotUpdatable, "The keypad %d is not updatable"),
    VESTA_MESSAGE(unknownPowerSupply, "Unknown power supply"),
    VESTA_MESSAGE(command1Failed, "Error sending command 1"),
    VESTA_MESSAGE(command3Failed, "Error sending command 3"),
    VESTA_MESSAGE(applicationWriteRetryQuestion,
                  "Firmware programming error Retry?\n\nIf you answer Yes please be sure that Arvelo is not "
                  "connected\nto the panel and that the connection cable is connected\n\nIf you answer No "
                  "the device could be damaged"),
    VESTA_MESSAGE(reconnectionAttemptLine, "Reconnection attempt: %d of %d\n"),
    VESTA_MESSAGE(gsmReleaseIncompatible, "This Tolm-GSM firmware release is not compatible with\nthe "
                                          "current GSM module release. Impossible to upgrade."),
    VESTA_MESSAGE(moduleFirmwareReleasePrefix, "Module firmware release: "),
    VESTA_MESSAGE(gsmCommunicatorButton, "Tolm-GSM\nRev. 3.01"),
    VESTA_MESSAGE(olderBoardButton, "TOLMLINK-A\nRev4.10"),
    VESTA_MESSAGE(olderBoardChoice, "TOLMLINK-A"),
    VESTA_MESSAGE(newerBoardChoice, "TOLMLINK-B (Rev. 5.10 or upper)"),
};

// Checking English alone is enough to tie a name to its number, because all languages share the
// numbering. The tests in catalogue_test.cpp carry this over to the translations by comparing
// their placeholders and final line breaks with the English text of the same number. Passing
// English explicitly also makes the result independent of whatever language another test has
// selected, so a plain TEST without the restoring fixture will do.
TEST(MessageIds, EachNameStandsForItsEnglishText) {
    // The check inside is an EXPECT, so the loop goes on after a mismatch and one run lists every
    // name that no longer fits. That helps when a text is inserted in the middle of the catalogue,
    // since all later numbers then shift and many rows fail at once. Each failure comes from the
    // same source line with the same expressions, so the appended Msg:: name is what tells the
    // rows apart. Rows are taken by reference and are not copied.
    for (const NamedMessage& message : namedMessages)
        EXPECT_EQ(MessageCatalogue::text(MessageCatalogue::English, message.number), message.english)
            << "Msg::" << message.name;
}

} // namespace
