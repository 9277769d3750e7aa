@echo off
rem Sample: a real site puts its own backup script here, beside the program.
echo %DATE% %TIME% expdata>>backup.log
