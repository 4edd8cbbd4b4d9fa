// The files and programs through which the look-up and quick-translation panels run the text
// engine. Every panel window controller works them out from the path registry when it is set
// up (they come out the same within one process); the process's panel set keeps them, and each
// panel is handed the set's copy, so that all panels of a process use the same files.
#pragma once

#include <QString>

struct PanelEnginePaths {
    QString sourcePath;    // the panel cache folder + "/SourceFile.txt": the text the engine reads
    QString resultPath;    // the panel cache folder + "/ResultFile.plist": what the engine writes
    QString dictPath;      // the preferences folder + "/ZP.plist": the engine's dictionary list
    QString stylePath;     // the style plist, with ".plist"
    QString ejEnginePath;  // the English-to-Japanese text engine
    QString jeEnginePath;  // the Japanese-to-English text engine

    // The engine of the direction.
    const QString& enginePath(bool english) const { return english ? ejEnginePath : jeEnginePath; }
};
