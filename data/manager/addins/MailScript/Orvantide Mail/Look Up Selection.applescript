-- Looks the selected words up in the launcher's dictionary panel.
tell application "Mail" to set theText to (the clipboard as text)
tell application id "mZM8" to look up theText
