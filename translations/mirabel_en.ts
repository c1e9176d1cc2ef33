<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>ControllerSettings</name>
    <message>
        <source>Machine position</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Buffer state</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>at least %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>from %1 to %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>General</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Motion</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Limits and homing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Spindle and laser</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reports</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Other settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Only plain printable characters can be sent.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not a number.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A whole number is needed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Out of range: %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>line %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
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
    <name>Probing</name>
    <message>
        <source>The tip diameter cannot be negative.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The search and retract distances must be above 0.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The fast and slow feeds must be above 0.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The plate thickness cannot be negative.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The hole or boss must be larger than the tip.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The probing depth must be above 0.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Probing::Sequence</name>
    <message>
        <source>to the middle of the two touches</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>past the far side</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>past the X face</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>over the top</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Read the parser modes ($G), to restore them at the end</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Probe %1 up to %2 mm at %3 mm/min (fast)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Probe %1 up to %2 mm at %3 mm/min (slow, measures)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Retract %1 %2 mm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move %1 %2, stopping at any contact</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move %1 %2 mm, stopping at any contact</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restore the distance and unit modes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The controller refused a move: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The controller did not report its parser modes.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The controller did not report the probe&apos;s result.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No contact within %1 mm.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The probe met something while moving %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Touch %1 %2: fast %3, slow %4, spread %5 mm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ALARM:4: the probe was already touching at the start of a move.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ALARM:5: no contact within the probing distance.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ALARM:%1 during the sequence.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ProbingDialog</name>
    <message>
        <source>Probing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Z from a touch plate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>X edge</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Y edge</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>XY corner</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hole centre</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Boss centre</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Workflow:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Side:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Z from the top as well</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tip diameter (mm):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Plate thickness (mm):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search distance (mm):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fast feed (mm/min):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Slow feed (mm/min):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Retract distance (mm):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hole or boss diameter (mm):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Probing depth (mm):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop</source>
        <translation type="unfinished">Stop</translation>
    </message>
    <message>
        <source>Set zero</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Planned moves:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Moving %1+ (from the low side)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Moving %1- (from the high side)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Low X, low Y</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>High X, low Y</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Low X, high Y</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>High X, high Y</source>
        <translation type="unfinished"></translation>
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
    <name>frmControllerSettings</name>
    <message>
        <source>Step pulse time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>µs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>How long each step pulse lasts.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The width of the pulse sent to the stepper drivers. Use the shortest the drivers accept; GRBL refuses less than 3 µs.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Step idle delay</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ms</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>How long the motors stay powered after motion stops.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>After the last move the motors are held this long before they are released. 255 keeps them powered for good, which holds position but warms the motors.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Step pulse invert</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>mask</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Axes whose step signal is active low.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ticked axes get an inverted step pulse; needed only by drivers that step on the falling edge.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Direction invert</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Axes that move the wrong way round.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tick an axis whose positive moves go towards negative; the motor wiring stays as it is.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Step enable invert</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The drivers&apos; enable signal is active high.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Most drivers are enabled by a low signal; tick this for those enabled by a high one.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Limit pins invert</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Limit switches read as triggered when high.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Leave off for normally open switches on the usual pull-up inputs; tick for normally closed ones or active-high sensors.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Probe pin invert</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The probe reads as touching when high.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Leave off for a probe that pulls its input low on contact; tick for one that raises it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Status report options</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>What the status reports contain.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Machine position reports MPos instead of WPos; buffer state adds the free planner blocks and receive bytes. This program works with either position.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Junction deviation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>mm</source>
        <translation type="unfinished">mm</translation>
    </message>
    <message>
        <source>How fast corners are taken.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Larger values carry more speed through a corner between two moves; smaller ones slow down more. Typical values lie between 0.005 and 0.02 mm.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Arc tolerance</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>How closely arcs are followed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Arcs are cut into short straight pieces that stay within this distance of the true arc. Smaller values give smoother arcs and more pieces.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Report in inches</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Positions and speeds are reported in inches.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Affects the reports only, not the units programs are written in.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Soft limits</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Refuse moves that leave the travel.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Checks every target against the maximum travel ($130 to $132). Needs homing, so the controller knows where the machine is.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hard limits</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop at once when a limit switch trips.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A tripped switch halts everything and raises an alarm; position is probably lost afterwards.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Homing cycle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Allow homing with $H.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Needs limit switches. With homing on, the controller starts locked until the machine is homed or unlocked.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Homing direction invert</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Axes that home towards negative.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Homing searches in the positive direction; tick the axes whose switches sit at the negative end.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Homing locate feed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>mm/min</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Slow feed that finds the switch exactly.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>After the fast search the axis backs off and touches the switch again at this feed, for a repeatable position.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Homing search seek</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fast feed that looks for the switch.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The first approach to the switch; fast, but slow enough to stop before anything hits.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Homing switch debounce</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pause that lets the switch settle.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mechanical switches bounce; homing waits this long before reading them again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Homing pull-off</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Distance moved off the switch after homing.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Leaves the switches released, so a hard limit does not trip at once. Too short a distance ends homing with an alarm.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Maximum spindle speed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>RPM</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Speed at full spindle output.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>An S word of this value or more gives full PWM output; speeds in between are scaled linearly.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Minimum spindle speed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Speed at the lowest spindle output.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lower S words are raised to this speed, so a spindle that stalls at low output keeps turning.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Laser mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keep moving while the power changes.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>For lasers: S changes no longer stop motion, and the output is off during rapids. Leave off for a spindle.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>X steps per mm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>steps/mm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Motor steps for one millimetre of X.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Full steps per turn × microstepping ÷ millimetres per turn. A wrong value scales every X move.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Y steps per mm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Motor steps for one millimetre of Y.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Full steps per turn × microstepping ÷ millimetres per turn. A wrong value scales every Y move.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Z steps per mm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Motor steps for one millimetre of Z.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Full steps per turn × microstepping ÷ millimetres per turn. A wrong value scales every Z move.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>X maximum rate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fastest X speed, rapids included.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rapids run at this speed and feeds are capped by it. Find it by raising it until the motor stalls, then keep a margin.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Y maximum rate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fastest Y speed, rapids included.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Z maximum rate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fastest Z speed, rapids included.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>X acceleration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>mm/s²</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>How quickly X speeds up and slows down.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Too high and the motor skips steps on starts and stops; too low and short moves never reach their feed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Y acceleration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>How quickly Y speeds up and slows down.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Z acceleration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>How quickly Z speeds up and slows down.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>X maximum travel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Length of the X travel.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Used by soft limits and by homing to bound its search. Measured from the homed position.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Y maximum travel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Length of the Y travel.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Z maximum travel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Length of the Z travel.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Controller settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>$</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Value</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Description</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Status</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restore...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Apply</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save controller settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings files (*.txt);;All files (*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restore controller settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The controller did not list its settings: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 settings read from %2 %3.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Written</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not sent: the controller is not idle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not taken: the controller holds %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>nothing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Every change was written and read back.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 changes refused, %2 not taken; see the Status column.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The controller did not answer %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings are written only while the controller is Idle and no job runs.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Refused: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Changed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot write %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot read %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Setting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Controller</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(none)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file holds the controller&apos;s values: nothing to restore.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 settings differ. Tick those to take from the file; Apply writes them.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lines that are not settings, not taken:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not on this controller</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>$%1 from the file is not a setting of this controller; it is left out.</source>
        <translation type="unfinished"></translation>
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
        <source>Continue (no rows are left to send) or abort the job?</source>
        <translation>Continue (no rows are left to send) or abort the job?</translation>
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
    <message>
        <source>Connect or disconnect the handwheel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Recent files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Machine</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Job</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Open...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+O</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+S</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save &amp;As...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+Shift+S</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+Q</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Connect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Home</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Unlock</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Reset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>C&amp;heck mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Safe position</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Send</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send from &amp;current line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Pause</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>S&amp;top</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Isometric view</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Top view</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Front view</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Left view</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Fit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Keyboard shortcuts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>F1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;About Mirabel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hard limit triggered: position probably lost, reset to continue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Soft limit: target outside the machine travel, reset to continue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset while in motion: position probably lost</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Probe fail: the probe was already triggered before the cycle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Probe fail: no contact within the travel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Homing fail: homing was reset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Homing fail: the door opened during homing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Homing fail: the pull-off did not release the limit switch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Homing fail: limit switch not found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Homing fail: second switch of a dual axis not found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The job ran a program that was never saved: it cannot be resumed from a file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The program file can no longer be read: the job cannot be resumed from it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The program file has changed since the job ran: the job cannot be resumed from it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The job ran changes that were never saved to the file: the job cannot be resumed from it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 was %2, is now %3.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The G92 offset is gone: the controller was reset or powered off since. Set the work zero again (Restore origin) before you resume.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A job did not end:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(untitled program)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It ran the heightmap-compensated program.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last row certainly done: %1. Resume from row %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No row was certainly done. Resume from row %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stopped: %1, %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the program ended without a word (a crash or a power loss)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connect to compare the work offsets with the controller&apos;s.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The work offsets are as they were.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rows %1 / %2 (%3%)  Elapsed %4  Remaining %5</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The job stopped: the controller raised ALARM:%1 (%2). No more rows are sent.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Every row up to row %1 was answered for certain. </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A reply names no row: each is taken for the oldest command unanswered, so one reply lost or forged moves every later one onto the wrong row. Which of %1 ran is not known; none of them is shown as processed, and nothing is sent again by itself.

</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Continue sends the rows after the last one sent, from row %1 on; abort stops the job. Check the machine and the part before you choose.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The controller is idle, but no reply came for %1 of the job&apos;s rows sent.

</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The controller sent &quot;%1&quot; while no command waited for a reply: the link garbles or forges replies. The job is held.

</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A reply came while no command waited for one (%1): the link garbles or forges replies.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restore the active coordinate system&apos;s origin: %1, %2, %3
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>this row</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tool change at %1: change the tool, set its zero, then press Continue.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tool change at %1: put in tool %2, set its zero, then press Continue.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The controller sent more than %1 KiB without finishing a line or a reply: that text was dropped.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>G-Code files (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the window was closed during the job</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the window was closed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Controller settings...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The controller is not ready.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The controller is not connected.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The controller was reset; its replies are lost.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The heightmap %1 is not loaded:
%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>aborted by the operator</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The job journal %1 could not be written: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resume the job?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resume from row:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resume</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Later</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Forget</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connect to the controller before you resume the job.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The controller is in Alarm: unlock it, or home the machine, before you resume.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Row %1 is not in the program.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The job ran the heightmap-compensated program: open its heightmap and check &quot;Use heightmap&quot;, then resume.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>disconnected.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the link was lost.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Work zero restored after the reset: G92 %1, %2, %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>HOME: homing is off on the controller ($22=0). Turn it on with $22=1 once the machine has its homing switches.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No recent files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>With keyboard control on, the number keys drive the machine: 4 and 6 jog X, 8 and 2 jog Y, 9 and 3 jog Z, 5 stops; 1 and 7 choose the step, + and - the feed; 0 switches the spindle, * and / change its speed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keyboard shortcuts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About Mirabel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;b&gt;Mirabel&lt;/b&gt; %1&lt;p&gt;Sends G-code programs to CNC machines whose controller speaks GRBL 1.1, and controls them by hand.&lt;/p&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Refused:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check program</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lists the rows the controller would refuse, without a connection</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>Check program: %n rows the controller would refuse</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Probing...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Probing: Z plate, edges, corners and centres</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not connected: probing did not start.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A job is running: probing did not start.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The controller is not Idle: probing did not start.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The modes of the last sequence are not restored yet: probing did not start.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The probe input is already triggered (Pn: P): check the probe and its wiring. Probing did not start.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Probing failed: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Measured (machine, tip radius included): %1; spread %2 mm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Probing done.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>stopped by the operator.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Work zero set.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>---------- controller reset ----------</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the controller was reset during the job</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the controller was reset.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is larger than any settings file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is not written in UTF-8</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The settings file %1 was not read: %2.
Every setting has its default for now, and the file is left as it is; changes made now are not kept.</source>
        <translation type="unfinished"></translation>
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
    <message>
        <source>Zero buttons set:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>G92 is cleared by every controller reset: the window puts it back after each one. G10 L20 P0 writes the active coordinate system, which the controller keeps.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>G92 offset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Active coordinate system (G10 L20 P0)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name on the button</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>pt (%1 to %2)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
