#pragma once

class ProgressSink;

// The stand-alone Windows program that takes panels whose hardware cannot
// hold the current release to release 2.11B.
enum class LegacyUpdaterRun { Ran, NoCompatibilityLayer, NotWritten };

// Writes the program into a private temporary directory, runs it through
// wine and waits for it (keeping the window alive), then deletes it. Without
// wine nothing is written.
LegacyUpdaterRun runLegacyUpdater(ProgressSink& sink);
