part "root, in a checkout another user owns, in German"
clone "$scratch/owned"
chown -R "$user:" "$scratch/owned"
(cd "$scratch/owned" && export LC_ALL=de_DE.UTF-8 LANGUAGE=de:en && run_workflows "${workflows[@]}")
same_packages "$scratch/owned"
