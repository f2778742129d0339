@echo off
rem Copia os arquivos do Duplora para o disco C:: a pasta tarvel para C:\tarvel e o KORVAL.INI
rem para a pasta do Windows. A lista de palavras e um KORVAL.INI que ja estejam la ficam como
rem estao; os sons e a voz sao sempre trocados pelos desta pasta.
rem   instalar.bat      copia e espera uma tecla no fim
rem   instalar.bat /s   copia sem esperar
setlocal
set "origem=%~dp0"
set "falhou="

echo Copiando a pasta tarvel para C:\tarvel...
set "lista=%TEMP%\duplora-lista.mem"
if exist "C:\tarvel\duplora.mem" copy /Y "C:\tarvel\duplora.mem" "%lista%" >nul
xcopy "%origem%tarvel" "C:\tarvel\" /E /I /Y /Q >nul
if errorlevel 1 set "falhou=1"
if exist "%lista%" (
  copy /Y "%lista%" "C:\tarvel\duplora.mem" >nul
  del "%lista%"
)
if defined falhou (
  echo Não foi possível copiar a pasta tarvel para C:\tarvel.
  goto fim
)

if exist "%WINDIR%\KORVAL.INI" (
  echo Já existe um KORVAL.INI em %WINDIR%: o jogo usa esse, que fica como está.
  goto pronto
)
copy /Y "%origem%KORVAL.INI" "%WINDIR%\KORVAL.INI" >nul 2>nul
if errorlevel 1 (
  echo Sem permissão para copiar o KORVAL.INI para %WINDIR%. O jogo funciona começado
  echo por esta pasta, com a voz do KORVAL.INI daqui; para as cores, as letras e o braille,
  echo rode o instalar.bat como administrador.
) else (
  echo KORVAL.INI copiado para %WINDIR%.
)

:pronto
echo Pronto. Para jogar, abra duplora.exe.
:fim
if /i not "%~1"=="/s" pause
if defined falhou exit /b 1
exit /b 0
