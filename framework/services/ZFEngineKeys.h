// Keys of the engine's result property list. The translation editor's documents reuse them.
#pragma once

// Top-level key: an array with one record per sentence.
inline constexpr const char* ZFEngineSentenceKey = "Sentence";
// Keys of one sentence record.
inline constexpr const char* ZFEngineSrcKey = "Src";          // source sentence (string)
inline constexpr const char* ZFEngineRstKey = "Rst";          // translation (string)
inline constexpr const char* ZFEngineHdKey = "Hd";            // string
inline constexpr const char* ZFEngineDirectionKey = "Dir";    // boolean
inline constexpr const char* ZFEngineJudgeKey = "Jge";        // boolean
inline constexpr const char* ZFEngineStatusKey = "Sts";       // boolean
