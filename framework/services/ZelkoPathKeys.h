// The values of the path plist, in the order the path registry reads them:
// ZELKO_PATH_VALUE(field, group, key, getter, expandHome, createFolder, codeWhenMissing)
// A code of 0 marks an optional value. The "QKED" row reads "OrvantideApplication", else
// "SystemSoftApplication".
#define ZELKO_PATH_VALUES(ZELKO_PATH_VALUE)                                                                   \
    ZELKO_PATH_VALUE(PreferencesFolder, Top, "PreferencesFolder", zelkoPathPreferencesFolderURL, true, true, 18) \
    ZELKO_PATH_VALUE(DocumentsFolder, Top, "DocumentsFolder", zelkoPathDocumentsFolderURL, true, true, 19)       \
    ZELKO_PATH_VALUE(TranslationStylePath, Top, "TranslationStylePath", zelkoPathTranslationStylePathURL, true, false, 20) \
    ZELKO_PATH_VALUE(PresetRSSPath, Top, "PresetRSSPath", zelkoPathPresetRssPathURL, true, false, 26)            \
    ZELKO_PATH_VALUE(CacheFolder, Cache, "CacheFolder", zelkoPathCacheFolderURL, true, true, 15)                 \
    ZELKO_PATH_VALUE(CacheFolderOther, Cache, "CacheFolderOther", zelkoPathAtokCacheFolderURL, true, true, 15)   \
    ZELKO_PATH_VALUE(WTCacheFolder, Cache, "WTCacheFolder", zelkoPathWTCacheFolderURL, true, true, 16)           \
    ZELKO_PATH_VALUE(ZMCacheFolder, Cache, "ZMCacheFolder", zelkoPathZMCacheFolderURL, true, true, 17)           \
    ZELKO_PATH_VALUE(RSSCacheFolder, Cache, "RSSCacheFolder", zelkoPathRSSCacheFolderURL, true, true, 23)        \
    ZELKO_PATH_VALUE(SBCacheFolder, Cache, "SBCacheFolder", zelkoPathSBCacheFolderURL, true, true, 24)           \
    ZELKO_PATH_VALUE(TECacheFolder, Cache, "TECacheFolder", zelkoPathTECacheFolderURL, true, true, 24)           \
    ZELKO_PATH_VALUE(ExampleArchives, Example, "ExampleArchives", zelkoPathArchivesURL, true, false, 0)          \
    ZELKO_PATH_VALUE(ExampleMemoryEJ, Example, "ExampleMemoryEJ", zelkoPathMemoryEtoJURL, true, false, 0)        \
    ZELKO_PATH_VALUE(ExampleMemoryJE, Example, "ExampleMemoryJE", zelkoPathMemoryJtoEURL, true, false, 0)        \
    ZELKO_PATH_VALUE(ExampleMemoryTitleEJ, Example, "ExampleMemoryTitleEJ", zelkoPathMemoryEtoJTitle, true, false, 0) \
    ZELKO_PATH_VALUE(ExampleMemoryTitleJE, Example, "ExampleMemoryTitleJE", zelkoPathMemoryJtoETitle, true, false, 0) \
    ZELKO_PATH_VALUE(SystemDictionaryEJName, Dictionary, "SystemDictionaryEJName", zelkoPathSystemDicEngURL, true, false, 2) \
    ZELKO_PATH_VALUE(SystemDictionaryEJ2Name, Dictionary, "SystemDictionaryEJ2Name", zelkoPathSystemDicEng2URL, true, false, 2) \
    ZELKO_PATH_VALUE(ProperNounDictionaryEJName, Dictionary, "ProperNounDictionaryEJName", zelkoPathProperNounDicEngURL, true, false, 2) \
    ZELKO_PATH_VALUE(SystemDictionaryJEName, Dictionary, "SystemDictionaryJEName", zelkoPathSystemDicJpnURL, true, false, 0) \
    ZELKO_PATH_VALUE(UserDictionaryEJName, Dictionary, "UserDictionaryEJName", zelkoPathUserDicEngName, false, false, 0) \
    ZELKO_PATH_VALUE(UserDictionaryJEName, Dictionary, "UserDictionaryJEName", zelkoPathUserDicJpnName, false, false, 0) \
    ZELKO_PATH_VALUE(UserTMAEJName, Dictionary, "UserTMAEJName", zelkoPathUserTmaEngName, false, false, 0)       \
    ZELKO_PATH_VALUE(UserTMAJEName, Dictionary, "UserTMAJEName", zelkoPathUserTmaJpnName, false, false, 0)       \
    ZELKO_PATH_VALUE(EnhancedDictionaryEJFolder, Dictionary, "EnhancedDictionaryEJFolder", zelkoPathEnhancedDicEngFolderURL, true, false, 6) \
    ZELKO_PATH_VALUE(EnhancedDictionaryJEFolder, Dictionary, "EnhancedDictionaryJEFolder", zelkoPathEnhancedDicJpnFolderURL, true, false, 0) \
    ZELKO_PATH_VALUE(TechnicalDictionaryEJFolder, Dictionary, "TechnicalDictionaryEJFolder", zelkoPathTechnicalDicEngFolderURL, true, false, 8) \
    ZELKO_PATH_VALUE(TechnicalDictionaryJEFolder, Dictionary, "TechnicalDictionaryJEFolder", zelkoPathTechnicalDicJpnFolderURL, true, false, 9) \
    ZELKO_PATH_VALUE(UserDictionaryFolder, Dictionary, "UserDictionaryFolder", zelkoPathUserDicFolderURL, true, true, 0) \
    ZELKO_PATH_VALUE(UserTMAFolder, Dictionary, "UserTMAFolder", zelkoPathUserTmaFolderURL, true, true, 0)       \
    ZELKO_PATH_VALUE(LearningDictionaryFolder, Dictionary, "LearningDictionaryFolder", zelkoPathlearningDicJpnFolderURL, true, true, 10) \
    ZELKO_PATH_VALUE(OstrelDictionaryFolder, Dictionary, "OstrelDictionaryFolder", zelkoPathOstrelDicFolderURL, true, false, 0) \
    ZELKO_PATH_VALUE(JJCheckerDictionaryFolder, Dictionary, "JJCheckerDictionaryFolder", zelkoPathJJCheckerDicFolderURL, true, false, 0) \
    ZELKO_PATH_VALUE(PathTextTranslation, Helper, "PathTextTranslation", zelkoPathHelperTextTranslation, true, false, 12) \
    ZELKO_PATH_VALUE(PathWebTranslation, Helper, "PathWebTranslation", zelkoPathHelperWebTranslation, true, false, 0) \
    ZELKO_PATH_VALUE(PathOstrelDictionary, Helper, "PathOstrelDictionary", zelkoPathHelperOstrelDictionary, true, false, 14) \
    ZELKO_PATH_VALUE(PathNXV2Text, Helper, "PathNXV2Text", zelkoPathHelperNXV2Text, true, false, 21)              \
    ZELKO_PATH_VALUE(PathSpellCheck2File, Helper, "PathSpellCheck2File", zelkoPathHelperSpellCheck2File, true, false, 22) \
    ZELKO_PATH_VALUE(PathKModule, Module, "PathKModule", zelkoOstrelEngine, true, false, 12)                      \
    ZELKO_PATH_VALUE(PathTEModule, Module, "PathTEModule", zelkoPathTextEtoJEngine, true, false, 12)              \
    ZELKO_PATH_VALUE(PathTSModule, Module, "PathTSModule", zelkoPathTextESEngine, true, false, 12)                \
    ZELKO_PATH_VALUE(PathTJModule, Module, "PathTJModule", zelkoPathTextJtoEEngine, true, false, 12)              \
    ZELKO_PATH_VALUE(PathWEModule, Module, "PathWEModule", zelkoPathHtmlEtoJEngine, true, false, 12)              \
    ZELKO_PATH_VALUE(PathWJModule, Module, "PathWJModule", zelkoPathHtmlJtoEEngine, true, false, 12)              \
    ZELKO_PATH_VALUE(PathUEModule, Module, "PathUEModule", zelkoPathUserEtoJEngine, true, false, 29)              \
    ZELKO_PATH_VALUE(PathUJModule, Module, "PathUJModule", zelkoPathUserJtoEEngine, true, false, 0)               \
    ZELKO_PATH_VALUE(GrammarHelp, Module, "GrammarHelp", zelkoPathGrammarHelp, true, false, 0)                    \
    ZELKO_PATH_VALUE(HowToMail, Module, "HowToMail", zelkoPathHowToMail, true, false, 0)                          \
    ZELKO_PATH_VALUE(QkedApplication, Qked, "OrvantideApplication", zelkoPathQkedApplicationURL, true, false, 0)  \
    ZELKO_PATH_VALUE(SupportURL, URL, "Support", zelkoPathSupportURL, true, false, 0)                             \
    ZELKO_PATH_VALUE(HomepageURL, URL, "Homepage", zelkoPathHomepageURL, true, false, 0)
