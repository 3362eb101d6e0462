// Page entry: iso.html. The page modules arrive with their own issues.
document.getElementById('app')?.setAttribute('data-page', 'iso');
