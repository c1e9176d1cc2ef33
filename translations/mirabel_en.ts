<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>GCodeTableModel</name>
    <message>
        <source>#</source>
        <translation>#</translation>
    </message>
    <message>
        <source>Command</source>
        <translation>Command</translation>
    </message>
    <message>
        <source>State</source>
        <translation>State</translation>
    </message>
    <message>
        <source>Response</source>
        <translation>Response</translation>
    </message>
    <message>
        <source>Line</source>
        <translation>Line</translation>
    </message>
    <message>
        <source>Args</source>
        <translation>Args</translation>
    </message>
    <message>
        <source>In queue</source>
        <translation>In queue</translation>
    </message>
    <message>
        <source>Sent</source>
        <translation>Sent</translation>
    </message>
    <message>
        <source>Processed</source>
        <translation>Processed</translation>
    </message>
    <message>
        <source>Skipped</source>
        <translation>Skipped</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Unknown</translation>
    </message>
</context>
<context>
    <name>GLWidget</name>
    <message>
        <source>Vertices: %1</source>
        <translation>Vertices: %1</translation>
    </message>
</context>
<context>
    <name>ProgramFile</name>
    <message>
        <source>the file is larger than 1 GB</source>
        <translation>the file is larger than 1 GB</translation>
    </message>
    <message>
        <source>nothing arrived for %1 s</source>
        <translation>nothing arrived for %1 s</translation>
    </message>
    <message>
        <source>it is a folder</source>
        <translation>it is a folder</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Abort</source>
        <translation>Abort</translation>
    </message>
</context>
<context>
    <name>RestartPreamble</name>
    <message>
        <source>No commands before row %1: it comes before the program&apos;s first move.</source>
        <translation>No commands before row %1: it comes before the program&apos;s first move.</translation>
    </message>
    <message>
        <source>No commands before row %1: the program&apos;s position there is out of range.</source>
        <translation>No commands before row %1: the program&apos;s position there is out of range.</translation>
    </message>
</context>
<context>
    <name>SerialAdvice</name>
    <message>
        <source>%1 is not there: check that the controller is plugged in and switched on, then press the reload button to list the ports again.</source>
        <translation>%1 is not there: check that the controller is plugged in and switched on, then press the reload button to list the ports again.</translation>
    </message>
    <message>
        <source>You may not open %1. Add your user to the group %2, which owns the device (usually dialout), for example with &quot;sudo usermod -aG %2 $USER&quot;, then log out and log in again.</source>
        <translation>You may not open %1. Add your user to the group %2, which owns the device (usually dialout), for example with &quot;sudo usermod -aG %2 $USER&quot;, then log out and log in again.</translation>
    </message>
    <message>
        <source>%1 is in use by another program; close that program and connect again.</source>
        <translation>%1 is in use by another program; close that program and connect again.</translation>
    </message>
    <message>
        <source>%1 went away: the cable was pulled or the device stopped answering.</source>
        <translation>%1 went away: the cable was pulled or the device stopped answering.</translation>
    </message>
</context>
<context>
    <name>SliderBox</name>
    <message>
        <source>Title:</source>
        <translation>Title:</translation>
    </message>
</context>
<context>
    <name>frmMain</name>
    <message>
        <source>连续</source>
        <translation>Continuous</translation>
    </message>
    <message>
        <source>G-Code Program</source>
        <translation>G-Code Program</translation>
    </message>
    <message>
        <source>Protocol:</source>
        <translation>Protocol:</translation>
    </message>
    <message>
        <source>COM口:</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>Baud</source>
        <translation>Baud</translation>
    </message>
    <message>
        <source>连接</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>上位机设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>手轮连接</source>
        <translation>Handwheel</translation>
    </message>
    <message>
        <source>Isometric view</source>
        <translation>Isometric view</translation>
    </message>
    <message>
        <source>Top view</source>
        <translation>Top view</translation>
    </message>
    <message>
        <source>Front view</source>
        <translation>Front view</translation>
    </message>
    <message>
        <source>Left view</source>
        <translation>Left view</translation>
    </message>
    <message>
        <source>Fit</source>
        <translation>Fit</translation>
    </message>
    <message>
        <source>控制台</source>
        <translation>Console</translation>
    </message>
    <message>
        <source>Send command</source>
        <translation>Send command</translation>
    </message>
    <message>
        <source>Clear console</source>
        <translation>Clear console</translation>
    </message>
    <message>
        <source>Coord System</source>
        <translation>Coord System</translation>
    </message>
    <message>
        <source>Coordinate System</source>
        <translation>Coordinate System</translation>
    </message>
    <message>
        <source>Load</source>
        <translation>Load</translation>
    </message>
    <message>
        <source>G10 L20 P</source>
        <translation>G10 L20 P</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>Y</source>
        <translation>Y</translation>
    </message>
    <message>
        <source>Z</source>
        <translation>Z</translation>
    </message>
    <message>
        <source>Set</source>
        <translation>Set</translation>
    </message>
    <message>
        <source>User Cmd</source>
        <translation>User Cmd</translation>
    </message>
    <message>
        <source>User commands</source>
        <translation>User commands</translation>
    </message>
    <message>
        <source>Override</source>
        <translation>Override</translation>
    </message>
    <message>
        <source>Overriding</source>
        <translation>Overriding</translation>
    </message>
    <message>
        <source>对刀</source>
        <translation>Tool setter</translation>
    </message>
    <message>
        <source>首次对刀命令:</source>
        <translation>1st touch:</translation>
    </message>
    <message>
        <source>二次对刀命令:</source>
        <translation>2nd touch:</translation>
    </message>
    <message>
        <source>你的对刀块高度:</source>
        <translation>Block height:</translation>
    </message>
    <message>
        <source>毫米</source>
        <translation>mm</translation>
    </message>
    <message>
        <source>开始对刀</source>
        <translation>Touch off</translation>
    </message>
    <message>
        <source>手轮</source>
        <translation>Handwheel</translation>
    </message>
    <message>
        <source>F值:</source>
        <translation>F value:</translation>
    </message>
    <message>
        <source>自定义1按键执行的G代码:</source>
        <translation>Custom key 1 G-code:</translation>
    </message>
    <message>
        <source>自定义2按键执行的G代码:</source>
        <translation>Custom key 2 G-code:</translation>
    </message>
    <message>
        <source>自定义3按键执行的G代码:</source>
        <translation>Custom key 3 G-code:</translation>
    </message>
    <message>
        <source>Heightmap settings</source>
        <translation>Heightmap settings</translation>
    </message>
    <message>
        <source>Border:</source>
        <translation>Border:</translation>
    </message>
    <message>
        <source>Probe grid:</source>
        <translation>Probe grid:</translation>
    </message>
    <message>
        <source>Interpolation grid:</source>
        <translation>Interpolation grid:</translation>
    </message>
    <message>
        <source>检查模式</source>
        <translation>Check mode</translation>
    </message>
    <message>
        <source>自动滚屏</source>
        <translation>Autoscroll</translation>
    </message>
    <message>
        <source>开始</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>打开G代码程序</source>
        <translation>Open G-code program</translation>
    </message>
    <message>
        <source>状态</source>
        <translation>State</translation>
    </message>
    <message>
        <source>工作坐标：</source>
        <translation>Work position:</translation>
    </message>
    <message>
        <source>机械坐标：</source>
        <translation>Machine position:</translation>
    </message>
    <message>
        <source>A axis</source>
        <translation>A axis</translation>
    </message>
    <message>
        <source>B axis</source>
        <translation>B axis</translation>
    </message>
    <message>
        <source>状态:</source>
        <translation>State:</translation>
    </message>
    <message>
        <source>复位</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>Control</source>
        <translation>Control</translation>
    </message>
    <message>
        <source>HOME</source>
        <translation>HOME</translation>
    </message>
    <message>
        <source>X清零</source>
        <translation>Zero X</translation>
    </message>
    <message>
        <source>Y清零</source>
        <translation>Zero Y</translation>
    </message>
    <message>
        <source>Z清零</source>
        <translation>Zero Z</translation>
    </message>
    <message>
        <source>Origin</source>
        <translation>Origin</translation>
    </message>
    <message>
        <source>回安全点</source>
        <translation>Safe position</translation>
    </message>
    <message>
        <source>Unlock</source>
        <translation>Unlock</translation>
    </message>
    <message>
        <source>Jog</source>
        <translation>Jog</translation>
    </message>
    <message>
        <source>Y+</source>
        <translation>Y+</translation>
    </message>
    <message>
        <source>Z+</source>
        <translation>Z+</translation>
    </message>
    <message>
        <source>X-</source>
        <translation>X-</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>X+</source>
        <translation>X+</translation>
    </message>
    <message>
        <source>Y-</source>
        <translation>Y-</translation>
    </message>
    <message>
        <source>Z-</source>
        <translation>Z-</translation>
    </message>
    <message>
        <source>进给距离:</source>
        <translation>Step:</translation>
    </message>
    <message>
        <source>进给速度:</source>
        <translation>Feed:</translation>
    </message>
    <message>
        <source>键盘控制</source>
        <translation>Keyboard control</translation>
    </message>
    <message>
        <source>主轴速度</source>
        <translation>Spindle speed</translation>
    </message>
    <message>
        <source>Spindle on/off</source>
        <translation>Spindle on/off</translation>
    </message>
    <message>
        <source>Heightmap</source>
        <translation>Heightmap</translation>
    </message>
    <message>
        <source>Use heightmap</source>
        <translation>Use heightmap</translation>
    </message>
    <message>
        <source>Map:</source>
        <translation>Map:</translation>
    </message>
    <message>
        <source>Absent</source>
        <translation>Absent</translation>
    </message>
    <message>
        <source>Create</source>
        <translation>Create</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>Edit mode</source>
        <translation>Edit mode</translation>
    </message>
    <message>
        <source>GRBL 1.1</source>
        <translation>GRBL 1.1</translation>
    </message>
    <message>
        <source>GRBL over IP</source>
        <translation>GRBL over IP</translation>
    </message>
    <message>
        <source>Don&apos;t show again</source>
        <translation>Don&apos;t show again</translation>
    </message>
    <message>
        <source>Mirabel32_GRBL_HAL优化定制版</source>
        <translation>Mirabel32 GRBL/HAL custom edition</translation>
    </message>
    <message>
        <source>  版本:</source>
        <translation>  Version:</translation>
    </message>
    <message>
        <source>Check mode</source>
        <translation>Check mode</translation>
    </message>
    <message>
        <source>Autoscroll</source>
        <translation>Autoscroll</translation>
    </message>
    <message>
        <source>Check</source>
        <translation>Check</translation>
    </message>
    <message>
        <source>Scroll</source>
        <translation>Scroll</translation>
    </message>
    <message>
        <source>File sending in progress. Terminate and exit?</source>
        <translation>File sending in progress. Terminate and exit?</translation>
    </message>
    <message>
        <source>Not connected</source>
        <translation>Not connected</translation>
    </message>
    <message>
        <source>G-Code files (*.nc *.ncc *.ngc *.tap *.txt);;All files (*.*)</source>
        <translation>G-Code files (*.nc *.ncc *.ngc *.tap *.txt);;All files (*.*)</translation>
    </message>
    <message>
        <source>Can&apos;t open file:
</source>
        <translation>Can&apos;t open file:
</translation>
    </message>
    <message>
        <source>%1
contains NUL bytes (%2), which were left out.</source>
        <translation>%1
contains NUL bytes (%2), which were left out.</translation>
    </message>
    <message>
        <source>Opening file...</source>
        <translation>Opening file...</translation>
    </message>
    <message>
        <source>Abort</source>
        <translation>Abort</translation>
    </message>
    <message>
        <source>Save file as</source>
        <translation>Save file as</translation>
    </message>
    <message>
        <source>G-Code files (*.nc *.ncc *.ngc *.tap *.txt *.gcode)</source>
        <translation>G-Code files (*.nc *.ncc *.ngc *.tap *.txt *.gcode)</translation>
    </message>
    <message>
        <source>Can&apos;t save file:
%1
%2</source>
        <translation>Can&apos;t save file:
%1
%2</translation>
    </message>
    <message>
        <source>G-Code file was changed. Save?</source>
        <translation>G-Code file was changed. Save?</translation>
    </message>
    <message>
        <source>Buffer: %1 / %2 / %3</source>
        <translation>Buffer: %1 / %2 / %3</translation>
    </message>
    <message>
        <source>Command not sent: %1 characters, the controller&apos;s buffer takes at most %2</source>
        <translation>Command not sent: %1 characters, the controller&apos;s buffer takes at most %2</translation>
    </message>
    <message>
        <source>Expected command letter</source>
        <translation>Expected command letter</translation>
    </message>
    <message>
        <source>Bad number format</source>
        <translation>Bad number format</translation>
    </message>
    <message>
        <source>Invalid statement</source>
        <translation>Invalid statement</translation>
    </message>
    <message>
        <source>Negativ value</source>
        <translation>Negativ value</translation>
    </message>
    <message>
        <source>Setting disabled</source>
        <translation>Setting disabled</translation>
    </message>
    <message>
        <source>Settings step puls min</source>
        <translation>Settings step puls min</translation>
    </message>
    <message>
        <source>Settings read fail</source>
        <translation>Settings read fail</translation>
    </message>
    <message>
        <source>Idle error</source>
        <translation>Idle error</translation>
    </message>
    <message>
        <source>System GC lock</source>
        <translation>System GC lock</translation>
    </message>
    <message>
        <source>Soft limit error</source>
        <translation>Soft limit error</translation>
    </message>
    <message>
        <source>Overflow</source>
        <translation>Overflow</translation>
    </message>
    <message>
        <source>MAX step rate exceeded</source>
        <translation>MAX step rate exceeded</translation>
    </message>
    <message>
        <source>Check door</source>
        <translation>Check door</translation>
    </message>
    <message>
        <source>Line length exceeded</source>
        <translation>Line length exceeded</translation>
    </message>
    <message>
        <source>Travel exceed</source>
        <translation>Travel exceed</translation>
    </message>
    <message>
        <source>Invalid jog command</source>
        <translation>Invalid jog command</translation>
    </message>
    <message>
        <source>Settings disabled laser</source>
        <translation>Settings disabled laser</translation>
    </message>
    <message>
        <source>Machine NOT homed</source>
        <translation>Machine NOT homed</translation>
    </message>
    <message>
        <source>Unsupported command</source>
        <translation>Unsupported command</translation>
    </message>
    <message>
        <source>Modal group violation</source>
        <translation>Modal group violation</translation>
    </message>
    <message>
        <source>Undefined feed rate</source>
        <translation>Undefined feed rate</translation>
    </message>
    <message>
        <source>Command value not integer</source>
        <translation>Command value not integer</translation>
    </message>
    <message>
        <source>Axis command conflict</source>
        <translation>Axis command conflict</translation>
    </message>
    <message>
        <source>Word repeated</source>
        <translation>Word repeated</translation>
    </message>
    <message>
        <source>No axis words</source>
        <translation>No axis words</translation>
    </message>
    <message>
        <source>Invalid line number</source>
        <translation>Invalid line number</translation>
    </message>
    <message>
        <source>Value word missing</source>
        <translation>Value word missing</translation>
    </message>
    <message>
        <source>Unsupported coordinate system</source>
        <translation>Unsupported coordinate system</translation>
    </message>
    <message>
        <source>G53 invalid motion</source>
        <translation>G53 invalid motion</translation>
    </message>
    <message>
        <source>Axis words exist</source>
        <translation>Axis words exist</translation>
    </message>
    <message>
        <source>No axis words in plane</source>
        <translation>No axis words in plane</translation>
    </message>
    <message>
        <source>Invalid target</source>
        <translation>Invalid target</translation>
    </message>
    <message>
        <source>Arc radius error</source>
        <translation>Arc radius error</translation>
    </message>
    <message>
        <source>No offsets in plane</source>
        <translation>No offsets in plane</translation>
    </message>
    <message>
        <source>Unused words</source>
        <translation>Unused words</translation>
    </message>
    <message>
        <source>G43 dynamic axis error</source>
        <translation>G43 dynamic axis error</translation>
    </message>
    <message>
        <source>MAX value exceeded</source>
        <translation>MAX value exceeded</translation>
    </message>
    <message>
        <source>Row %1 is longer than the controller&apos;s buffer allows: the job was not started.</source>
        <translation>Row %1 is longer than the controller&apos;s buffer allows: the job was not started.</translation>
    </message>
    <message>
        <source>Error message(s) received:
</source>
        <translation>Error message(s) received:
</translation>
    </message>
    <message>
        <source>There is no interface named %1; choose one from the list.</source>
        <translation>There is no interface named %1; choose one from the list.</translation>
    </message>
    <message>
        <source>Serial port error: </source>
        <translation>Serial port error: </translation>
    </message>
    <message>
        <source>Ethernet error!</source>
        <translation>Ethernet error!</translation>
    </message>
    <message>
        <source>Port opened</source>
        <translation>Port opened</translation>
    </message>
    <message>
        <source>断开连接</source>
        <translation>Disconnect</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>Connection lost: %1</source>
        <translation>Connection lost: %1</translation>
    </message>
    <message>
        <source>连接成功</source>
        <translation>Connected</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Unknown</translation>
    </message>
    <message>
        <source>未知</source>
        <translation>Unknown</translation>
    </message>
    <message>
        <source>Idle</source>
        <translation>Idle</translation>
    </message>
    <message>
        <source>空闲</source>
        <translation>Idle</translation>
    </message>
    <message>
        <source>Alarm</source>
        <translation>Alarm</translation>
    </message>
    <message>
        <source>报警</source>
        <translation>Alarm</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>Run</translation>
    </message>
    <message>
        <source>运行</source>
        <translation>Running</translation>
    </message>
    <message>
        <source>Home</source>
        <translation>Home</translation>
    </message>
    <message>
        <source>归位中</source>
        <translation>Homing</translation>
    </message>
    <message>
        <source>Hold</source>
        <translation>Hold</translation>
    </message>
    <message>
        <source>进给保持</source>
        <translation>Feed hold</translation>
    </message>
    <message>
        <source>Queue</source>
        <translation>Queue</translation>
    </message>
    <message>
        <source>队列</source>
        <translation>Queue</translation>
    </message>
    <message>
        <source>检查</source>
        <translation>Check</translation>
    </message>
    <message>
        <source>Door</source>
        <translation>Door</translation>
    </message>
    <message>
        <source>安全门</source>
        <translation>Safety door</translation>
    </message>
    <message>
        <source>手动进给</source>
        <translation>Jogging</translation>
    </message>
    <message>
        <source>Dwell</source>
        <translation>Dwell</translation>
    </message>
    <message>
        <source>Tool Change</source>
        <translation>Tool Change</translation>
    </message>
    <message>
        <source>换刀</source>
        <translation>Tool change</translation>
    </message>
    <message>
        <source>PS: %1</source>
        <translation>PS: %1</translation>
    </message>
    <message>
        <source>AS: %1</source>
        <translation>AS: %1</translation>
    </message>
    <message>
        <source>F/S: %1 / %2</source>
        <translation>F/S: %1 / %2</translation>
    </message>
    <message>
        <source>No answer</source>
        <translation>No answer</translation>
    </message>
    <message>
        <source>The file given on the command line does not exist:
%1</source>
        <translation>The file given on the command line does not exist:
%1</translation>
    </message>
    <message>
        <source>X:</source>
        <translation>X:</translation>
    </message>
    <message>
        <source>W:</source>
        <translation>W:</translation>
    </message>
    <message>
        <source>Y:</source>
        <translation>Y:</translation>
    </message>
    <message>
        <source>H:</source>
        <translation>H:</translation>
    </message>
    <message>
        <source>Show border</source>
        <translation>Show border</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>Zt:</source>
        <translation>Zt:</translation>
    </message>
    <message>
        <source>Zb:</source>
        <translation>Zb:</translation>
    </message>
    <message>
        <source>Show grid</source>
        <translation>Show grid</translation>
    </message>
    <message>
        <source>Capture probe results</source>
        <translation>Capture probe results</translation>
    </message>
    <message>
        <source>Type:</source>
        <translation>Type:</translation>
    </message>
    <message>
        <source>Bicubic</source>
        <translation>Bicubic</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Show</translation>
    </message>
    <message>
        <source>Changing grid settings will reset probe data. Continue?</source>
        <translation>Changing grid settings will reset probe data. Continue?</translation>
    </message>
    <message>
        <source>Untitled</source>
        <translation>Untitled</translation>
    </message>
    <message>
        <source>Probe</source>
        <translation>Probe</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>Applying heightmap...</source>
        <translation>Applying heightmap...</translation>
    </message>
    <message>
        <source>Subdividing segments...</source>
        <translation>Subdividing segments...</translation>
    </message>
    <message>
        <source>Updating Z-coordinates...</source>
        <translation>Updating Z-coordinates...</translation>
    </message>
    <message>
        <source>Modifying G-code program...</source>
        <translation>Modifying G-code program...</translation>
    </message>
    <message numerus="yes">
        <source>%n program row(s) reach cells without a measured height, the first is row %1; there they keep the program&apos;s own Z.</source>
        <translation>
            <numerusform>%n program row reaches cells without a measured height, row %1; there it keeps the program&apos;s own Z.</numerusform>
            <numerusform>%n program rows reach cells without a measured height, the first is row %1; there they keep the program&apos;s own Z.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n program row(s) reach outside the probed border, the first is row %1; there the heights are extrapolated.</source>
        <translation>
            <numerusform>%n program row reaches outside the probed border, the first is row %1; there the heights are extrapolated.</numerusform>
            <numerusform>%n program rows reach outside the probed border, the first is row %1; there the heights are extrapolated.</numerusform>
        </translation>
    </message>
    <message>
        <source>Heightmap files (*.map)</source>
        <translation>Heightmap files (*.map)</translation>
    </message>
    <message>
        <source>... and %1 more</source>
        <translation>... and %1 more</translation>
    </message>
    <message>
        <source>%1 is not a heightmap as written by this program:
%2</source>
        <translation>%1 is not a heightmap as written by this program:
%2</translation>
    </message>
    <message>
        <source>Heightmap file was changed. Save?</source>
        <translation>Heightmap file was changed. Save?</translation>
    </message>
    <message>
        <source>Speed:</source>
        <translation>Speed:</translation>
    </message>
    <message>
        <source>Feed rate:</source>
        <translation>Feed rate:</translation>
    </message>
    <message>
        <source>Rapid speed:</source>
        <translation>Rapid speed:</translation>
    </message>
    <message>
        <source>Spindle speed:</source>
        <translation>Spindle speed:</translation>
    </message>
    <message>
        <source>Spindle</source>
        <translation>Spindle</translation>
    </message>
    <message>
        <source> (%1)</source>
        <translation> (%1)</translation>
    </message>
    <message>
        <source> (%1/%2/%3)</source>
        <translation> (%1/%2/%3)</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Continue</translation>
    </message>
    <message>
        <source>Not connected: the job was not started.</source>
        <translation>Not connected: the job was not started.</translation>
    </message>
    <message>
        <source>The controller is not ready (it has not answered its reset yet): the job was not started.</source>
        <translation>The controller is not ready (it has not answered its reset yet): the job was not started.</translation>
    </message>
    <message>
        <source>The controller is still stopping after an abort: the job was not started.</source>
        <translation>The controller is still stopping after an abort: the job was not started.</translation>
    </message>
    <message>
        <source>Job done.
Time elapsed: %1</source>
        <translation>Job done.
Time elapsed: %1</translation>
    </message>
    <message>
        <source>The job stopped: the connection to the controller was lost.</source>
        <translation>The job stopped: the connection to the controller was lost.</translation>
    </message>
    <message>
        <source>The job stopped: the connection to the controller was closed.</source>
        <translation>The job stopped: the connection to the controller was closed.</translation>
    </message>
    <message>
        <source>The job stopped: the controller restarted by itself.</source>
        <translation>The job stopped: the controller restarted by itself.</translation>
    </message>
    <message>
        <source>Last row answered: %1 (%2).</source>
        <translation>Last row answered: %1 (%2).</translation>
    </message>
    <message>
        <source>No row was answered.</source>
        <translation>No row was answered.</translation>
    </message>
    <message>
        <source>Nothing is sent again by itself: check the machine before you start again.</source>
        <translation>Nothing is sent again by itself: check the machine before you start again.</translation>
    </message>
    <message>
        <source>Continuous jogging needs a positive acceleration: the setting &quot;Acceleration&quot; is %1. Set it in the settings, or choose a jog step.</source>
        <translation>Continuous jogging needs a positive acceleration: the setting &quot;Acceleration&quot; is %1. Set it in the settings, or choose a jog step.</translation>
    </message>
    <message>
        <source>C</source>
        <translation>C</translation>
    </message>
    <message>
        <source> (%1/%2)</source>
        <translation> (%1/%2)</translation>
    </message>
    <message>
        <source>row %1</source>
        <translation>row %1</translation>
    </message>
    <message>
        <source>rows %1 to %2</source>
        <translation>rows %1 to %2</translation>
    </message>
    <message>
        <source>No reply came for %1 command(s) while the controller was idle (%2): they are no longer counted.</source>
        <translation>No reply came for %1 command(s) while the controller was idle (%2): they are no longer counted.</translation>
    </message>
    <message>
        <source>The controller is idle, but no reply came for %1 of the job: they may or may not have run. Nothing is sent again by itself.

</source>
        <translation>The controller is idle, but no reply came for %1 of the job: they may or may not have run. Nothing is sent again by itself.

</translation>
    </message>
    <message>
        <source>Continue (no rows are left to send) or abort the job?</source>
        <translation>Continue (no rows are left to send) or abort the job?</translation>
    </message>
    <message>
        <source>Continue from row %1 or abort the job?</source>
        <translation>Continue from row %1 or abort the job?</translation>
    </message>
    <message>
        <source>Restore origin: %1, %2, %3
</source>
        <translation>Restore origin: %1, %2, %3
</translation>
    </message>
    <message>
        <source>手轮连接失败!</source>
        <translation>Handwheel connection failed!</translation>
    </message>
    <message>
        <source>手轮连接成功!</source>
        <translation>Handwheel connected!</translation>
    </message>
    <message>
        <source>Confirm tool change</source>
        <translation>Confirm tool change</translation>
    </message>
    <message>
        <source>Tool change confirmed</source>
        <translation>Tool change confirmed</translation>
    </message>
    <message>
        <source>Tool change aborted</source>
        <translation>Tool change aborted</translation>
    </message>
    <message>
        <source>The tool setter and handwheel fields will not be kept: %1</source>
        <translation>The tool setter and handwheel fields will not be kept: %1</translation>
    </message>
    <message>
        <source>Not connected: the touch-off did not start.</source>
        <translation>Not connected: the touch-off did not start.</translation>
    </message>
    <message>
        <source>The block height is not a number: the touch-off did not start.</source>
        <translation>The block height is not a number: the touch-off did not start.</translation>
    </message>
    <message>
        <source>对刀成功!!</source>
        <translation>Touch-off done!</translation>
    </message>
    <message>
        <source>对刀失败!</source>
        <translation>Touch-off failed!</translation>
    </message>
    <message>
        <source>%1 cannot be written</source>
        <translation>%1 cannot be written</translation>
    </message>
    <message>
        <source>Its folder %1 cannot be created.</source>
        <translation>Its folder %1 cannot be created.</translation>
    </message>
    <message>
        <source>The file could not be written in full.</source>
        <translation>The file could not be written in full.</translation>
    </message>
    <message>
        <source>Restore origin:
%1, %2, %3</source>
        <translation>Restore origin:
%1, %2, %3</translation>
    </message>
    <message>
        <source>The settings could not be saved to %1.
%2</source>
        <translation>The settings could not be saved to %1.
%2</translation>
    </message>
    <message>
        <source>The heightmap probing feed is 0: set &quot;Heightmap probing feed&quot; in the settings before probing.</source>
        <translation>The heightmap probing feed is 0: set &quot;Heightmap probing feed&quot; in the settings before probing.</translation>
    </message>
    <message>
        <source>&amp;Insert line</source>
        <translation>&amp;Insert line</translation>
    </message>
    <message>
        <source>&amp;Delete lines</source>
        <translation>&amp;Delete lines</translation>
    </message>
    <message>
        <source>Send from current line</source>
        <translation>Send from current line</translation>
    </message>
    <message>
        <source>Delete lines?</source>
        <translation>Delete lines?</translation>
    </message>
    <message>
        <source>Updating...</source>
        <translation>Updating...</translation>
    </message>
    <message>
        <source>Select the program row to start from.</source>
        <translation>Select the program row to start from.</translation>
    </message>
    <message>
        <source> The job was not started.</source>
        <translation> The job was not started.</translation>
    </message>
    <message>
        <source>Following commands will be sent before selected line:
</source>
        <translation>Following commands will be sent before selected line:
</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Skip</translation>
    </message>
    <message>
        <source>No answer to the reset from the controller: resetting it again.</source>
        <translation>No answer to the reset from the controller: resetting it again.</translation>
    </message>
    <message numerus="yes">
        <source>The controller has not answered %n reset(s): check the port, the baud rate and the cable, then press Reset or connect again.</source>
        <translation>
            <numerusform>The controller has not answered %n reset: check the port, the baud rate and the cable, then press Reset or connect again.</numerusform>
            <numerusform>The controller has not answered %n resets: check the port, the baud rate and the cable, then press Reset or connect again.</numerusform>
        </translation>
    </message>
    <message>
        <source>%1: not sent, the controller has not answered its reset yet.</source>
        <translation>%1: not sent, the controller has not answered its reset yet.</translation>
    </message>
</context>
<context>
    <name>frmSettings</name>
    <message>
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Ethernet</source>
        <translation>Ethernet</translation>
    </message>
    <message>
        <source>GRBL IP:</source>
        <translation>GRBL IP:</translation>
    </message>
    <message>
        <source>Sender</source>
        <translation>Sender</translation>
    </message>
    <message>
        <source>忽略错误响应</source>
        <translation>Ignore error replies</translation>
    </message>
    <message>
        <source>处理 M6 换刀 (Korund)废弃</source>
        <translation>Handle M6 tool change (Korund, deprecated)</translation>
    </message>
    <message>
        <source>使用旋转轴（A 和 B）</source>
        <translation>Use rotary axes (A and B)</translation>
    </message>
    <message>
        <source>机器信息</source>
        <translation>Machine</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;状态查询时间（毫秒）：&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Status query period (ms):&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>单位：</source>
        <translation>Units:</translation>
    </message>
    <message>
        <source>mm</source>
        <translation>mm</translation>
    </message>
    <message>
        <source>inch</source>
        <translation>inch</translation>
    </message>
    <message>
        <source>快速：</source>
        <translation>Rapid speed:</translation>
    </message>
    <message>
        <source>解析器</source>
        <translation>Parser</translation>
    </message>
    <message>
        <source>圆弧逼近段大小：</source>
        <translation>Arc approximation segment size:</translation>
    </message>
    <message>
        <source>按长度</source>
        <translation>By length</translation>
    </message>
    <message>
        <source>按角度（度）</source>
        <translation>By angle (degrees)</translation>
    </message>
    <message>
        <source>控制台</source>
        <translation>Console</translation>
    </message>
    <message>
        <source>显示 G 代码程序命令</source>
        <translation>Show G-code program commands</translation>
    </message>
    <message>
        <source>显示 UI 命令</source>
        <translation>Show UI commands</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Test</source>
        <translation>Test</translation>
    </message>
    <message>
        <source>在从选定行发送之前自动设置解析器状态</source>
        <translation>Set the parser state automatically before sending from the selected line</translation>
    </message>
    <message>
        <source>加速度：</source>
        <translation>Acceleration:</translation>
    </message>
    <message>
        <source>主轴转速最小值：</source>
        <translation>Spindle speed min:</translation>
    </message>
    <message>
        <source>最大值:</source>
        <translation>max:</translation>
    </message>
    <message>
        <source>最小激光功率：</source>
        <translation>Laser power min:</translation>
    </message>
    <message>
        <source>控制</source>
        <translation>Control</translation>
    </message>
    <message>
        <source>探测命令：</source>
        <translation>Touch command:</translation>
    </message>
    <message>
        <source>Command 1; command 2; ...</source>
        <translation>Command 1; command 2; ...</translation>
    </message>
    <message>
        <source>安全位置指令：</source>
        <translation>Safe position command:</translation>
    </message>
    <message>
        <source>“恢复原点”将工具移入：</source>
        <translation>&quot;Restore origin&quot; moves the tool in:</translation>
    </message>
    <message>
        <source>Plane (XY)</source>
        <translation>Plane (XY)</translation>
    </message>
    <message>
        <source>Space (XYZ)</source>
        <translation>Space (XYZ)</translation>
    </message>
    <message>
        <source>用户自定义按钮命令</source>
        <translation>User command buttons</translation>
    </message>
    <message>
        <source>Button 1:</source>
        <translation>Button 1:</translation>
    </message>
    <message>
        <source>Button 2:</source>
        <translation>Button 2:</translation>
    </message>
    <message>
        <source>Button 3:</source>
        <translation>Button 3:</translation>
    </message>
    <message>
        <source>Button 4:</source>
        <translation>Button 4:</translation>
    </message>
    <message>
        <source>Heightmap</source>
        <translation>Heightmap</translation>
    </message>
    <message>
        <source>Heightmap probing feed:</source>
        <translation>Heightmap probing feed:</translation>
    </message>
    <message>
        <source>Visualizer</source>
        <translation>Visualizer</translation>
    </message>
    <message>
        <source>Line width:</source>
        <translation>Line width:</translation>
    </message>
    <message>
        <source>FPS lock:</source>
        <translation>FPS lock:</translation>
    </message>
    <message>
        <source>30</source>
        <translation>30</translation>
    </message>
    <message>
        <source>60</source>
        <translation>60</translation>
    </message>
    <message>
        <source>120</source>
        <translation>120</translation>
    </message>
    <message>
        <source>Smoothing</source>
        <translation>Smoothing</translation>
    </message>
    <message>
        <source>MSAA</source>
        <translation>MSAA</translation>
    </message>
    <message>
        <source>V-sync</source>
        <translation>V-sync</translation>
    </message>
    <message>
        <source>Z-buffer</source>
        <translation>Z-buffer</translation>
    </message>
    <message>
        <source>Program draw mode:</source>
        <translation>Program draw mode:</translation>
    </message>
    <message>
        <source>Vectors</source>
        <translation>Vectors</translation>
    </message>
    <message>
        <source>Raster</source>
        <translation>Raster</translation>
    </message>
    <message>
        <source>Simplify geometry</source>
        <translation>Simplify geometry</translation>
    </message>
    <message>
        <source>Precision:</source>
        <translation>Precision:</translation>
    </message>
    <message>
        <source>Grayscale segments</source>
        <translation>Grayscale segments</translation>
    </message>
    <message>
        <source>By &apos;S&apos;-code</source>
        <translation>By &apos;S&apos;-code</translation>
    </message>
    <message>
        <source>By &apos;Z&apos;-code</source>
        <translation>By &apos;Z&apos;-code</translation>
    </message>
    <message>
        <source>Tool model</source>
        <translation>Tool model</translation>
    </message>
    <message>
        <source>Type:</source>
        <translation>Type:</translation>
    </message>
    <message>
        <source>Flat</source>
        <translation>Flat</translation>
    </message>
    <message>
        <source>Conic</source>
        <translation>Conic</translation>
    </message>
    <message>
        <source>Diameter:</source>
        <translation>Diameter:</translation>
    </message>
    <message>
        <source>Angle:</source>
        <translation>Angle:</translation>
    </message>
    <message>
        <source>Length:</source>
        <translation>Length:</translation>
    </message>
    <message>
        <source>命令自动完成</source>
        <translation>Command auto-completion</translation>
    </message>
    <message>
        <source>Panels</source>
        <translation>Panels</translation>
    </message>
    <message>
        <source>User commands</source>
        <translation>User commands</translation>
    </message>
    <message>
        <source>Spindle</source>
        <translation>Spindle</translation>
    </message>
    <message>
        <source>Overriding</source>
        <translation>Overriding</translation>
    </message>
    <message>
        <source>Jog</source>
        <translation>Jog</translation>
    </message>
    <message>
        <source>G代码3D查看器颜色</source>
        <translation>G-code 3D viewer colours</translation>
    </message>
    <message>
        <source>背景：</source>
        <translation>Background:</translation>
    </message>
    <message>
        <source>文本:</source>
        <translation>Text:</translation>
    </message>
    <message>
        <source>刀具:</source>
        <translation>Tool:</translation>
    </message>
    <message>
        <source>刀具路径</source>
        <translation>Toolpath</translation>
    </message>
    <message>
        <source>普通的：</source>
        <translation>Normal:</translation>
    </message>
    <message>
        <source>画：</source>
        <translation>Drawn:</translation>
    </message>
    <message>
        <source>高亮:</source>
        <translation>Highlight:</translation>
    </message>
    <message>
        <source>Z-运动：</source>
        <translation>Z-movement:</translation>
    </message>
    <message>
        <source>起点：</source>
        <translation>Start point:</translation>
    </message>
    <message>
        <source>终点：</source>
        <translation>End point:</translation>
    </message>
    <message>
        <source>Font</source>
        <translation>Font</translation>
    </message>
    <message>
        <source>Size:</source>
        <translation>Size:</translation>
    </message>
    <message>
        <source>8</source>
        <translation>8</translation>
    </message>
    <message>
        <source>9</source>
        <translation>9</translation>
    </message>
    <message>
        <source>10</source>
        <translation>10</translation>
    </message>
    <message>
        <source>11</source>
        <translation>11</translation>
    </message>
    <message>
        <source>12</source>
        <translation>12</translation>
    </message>
    <message>
        <source>pt</source>
        <translation>pt</translation>
    </message>
    <message>
        <source>(restart needed)</source>
        <translation>(restart needed)</translation>
    </message>
    <message>
        <source>Set to defaults</source>
        <translation>Set to defaults</translation>
    </message>
    <message>
        <source>Reset settings to default values?</source>
        <translation>Reset settings to default values?</translation>
    </message>
    <message>
        <source>IP invalid!</source>
        <translation>IP invalid!</translation>
    </message>
    <message>
        <source>Connection OK!</source>
        <translation>Connection OK!</translation>
    </message>
    <message>
        <source>Target not found!</source>
        <translation>Target not found!</translation>
    </message>
</context>
</TS>
