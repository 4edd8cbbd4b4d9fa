-- Sends the selected message's text to the translation server 'zUV8' and opens the result.
tell application "Mail"
	set theMessages to selection
	if theMessages is {} then return
	set theText to content of item 1 of theMessages
end tell
tell application id "zUV8" to translate theText
