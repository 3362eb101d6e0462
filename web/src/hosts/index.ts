// Page entry: index.html. The page modules arrive with their own issues.
document.getElementById('app')?.setAttribute('data-page', 'index');
