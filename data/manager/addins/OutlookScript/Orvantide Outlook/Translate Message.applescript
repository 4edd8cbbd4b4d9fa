-- Sends the selected Outlook message's text to the translation server 'zUV8'.
tell application "Microsoft Outlook"
	set theMessages to current messages
	if theMessages is {} then return
	set theText to plain text content of item 1 of theMessages
end tell
tell application id "zUV8" to translate theText
