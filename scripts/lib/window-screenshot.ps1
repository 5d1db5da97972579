# Starts pelmora.exe, waits for its window, photographs the window as it stands on the
# screen into a PNG file and closes the program again. Run by scripts/windows-side.sh on
# Windows: powershell -File window-screenshot.ps1 -Program EXE -Picture PNG
param(
  [Parameter(Mandatory = $true)][string]$Program,
  [Parameter(Mandatory = $true)][string]$Picture
)
$ErrorActionPreference = 'Stop'
Add-Type -AssemblyName System.Drawing
Add-Type @'
using System;
using System.Runtime.InteropServices;
public static class PelmoraScreen {
  [StructLayout(LayoutKind.Sequential)]
  public struct RECT { public int Left, Top, Right, Bottom; }
  [DllImport("user32.dll")] public static extern bool SetProcessDPIAware();
  [DllImport("user32.dll")] public static extern bool GetWindowRect(IntPtr window, out RECT rect);
  [DllImport("user32.dll")] public static extern bool SetForegroundWindow(IntPtr window);
}
'@
# Physical pixels, whatever the display's scale.
[PelmoraScreen]::SetProcessDPIAware() | Out-Null
$process = Start-Process -FilePath $Program -WorkingDirectory (Split-Path -Parent $Program) -PassThru
try {
  $deadline = (Get-Date).AddSeconds(30)
  while ($process.MainWindowHandle -eq [IntPtr]::Zero) {
    if ($process.HasExited) { throw "pelmora.exe ended with exit code $($process.ExitCode) before its window appeared" }
    if ((Get-Date) -gt $deadline) { throw 'pelmora.exe showed no window within 30 seconds' }
    Start-Sleep -Milliseconds 200
    $process.Refresh()
  }
  $window = $process.MainWindowHandle
  [PelmoraScreen]::SetForegroundWindow($window) | Out-Null
  # The window paints itself once it is in front.
  Start-Sleep -Seconds 1
  $rect = New-Object PelmoraScreen+RECT
  if (-not [PelmoraScreen]::GetWindowRect($window, [ref]$rect)) { throw 'the window has no rectangle' }
  $width = $rect.Right - $rect.Left
  $height = $rect.Bottom - $rect.Top
  $bitmap = New-Object System.Drawing.Bitmap $width, $height
  $graphics = [System.Drawing.Graphics]::FromImage($bitmap)
  try {
    $graphics.CopyFromScreen($rect.Left, $rect.Top, 0, 0, $bitmap.Size)
    $bitmap.Save($Picture, [System.Drawing.Imaging.ImageFormat]::Png)
  } finally {
    $graphics.Dispose()
    $bitmap.Dispose()
  }
  Write-Output "pelmora.exe's window, $width x $height at ($($rect.Left), $($rect.Top)): $Picture"
} finally {
  if (-not $process.HasExited) {
    $process.CloseMainWindow() | Out-Null
    if (-not $process.WaitForExit(10000)) { $process.Kill() }
  }
}
