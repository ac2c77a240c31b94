# The tools that the scripts run speak and sort in one locale, whatever the
# builder's: their messages are read and their output compared, and rpmlint
# cannot read its own files in a locale that is not UTF-8.
set(ENV{LC_ALL} C.UTF-8)
unset(ENV{LANGUAGE})
