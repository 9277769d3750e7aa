@echo off
rem Sample: a real site puts its own scheduled backup script here, beside the program.
echo %DATE% %TIME% autoexpdata>>backup.log
